#pragma once
// A window of the relay's class and title, made in the test's own process, which FindWindowA in
// this process and in its child processes finds as the running relay.

#include "host/HostWindow.h"
#include "platform/window/Window.h"

namespace qv::test {

inline LRESULT RelayStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// Null when it cannot be made. The caller destroys it with DestroyWindow.
inline HWND OpenRelayWindowStandIn()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &RelayStandInProc;
    windowClass.lpszClassName = qv::host::kWindowClass;
    RegisterClassA(&windowClass); // already registered by an earlier call: no matter
    return CreateWindowExA(0, qv::host::kWindowClass, qv::host::kWindowTitle, 0, 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr);
}

} // namespace qv::test
