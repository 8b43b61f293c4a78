#pragma once
// The window classes registered in this process.

#include "platform/window/Window.h"

#include <optional>
#include <string>

namespace qv::window::detail {

struct WindowClassInfo {
    std::string name;  // as registered
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
};

// The class of that name (compared without regard to case); nullopt when none.
std::optional<WindowClassInfo> LookupClass(const char* name);

} // namespace qv::window::detail
