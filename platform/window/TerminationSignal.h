#pragma once
// The window layer's side of PostMessageOnTerminationSignal (TerminationSignal.cpp).

#include "platform/window/Window.h"

namespace qv::window::detail {

// Called when a window is destroyed: when termination signals were being turned into
// messages to it, they end the process again as they do by default.
void ForgetTerminationTarget(HWND window);

} // namespace qv::window::detail
