#pragma once
// Window timers: Qt timers of the window's thread that deliver WM_TIMER (Timers.cpp).

#include "platform/window/WindowTable.h"

namespace qv::window::detail {

// Stops every timer of the window (its own thread).
void StopWindowTimers(LocalWindow& window);

} // namespace qv::window::detail
