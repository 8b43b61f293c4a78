#pragma once
// The host's hidden background window: its identity, its messages and its window procedure.
//
// Other processes of the user find the window by class and title (FindWindowA) and may post it
// "check mail now" (WM_COMMAND 40002) or the close without asking (WM_CLOSE, wParam 0x1234),
// as qvctl does.

#include "platform/window/Window.h"

namespace qv::host {

inline constexpr const char* kWindowClass = "ZQ.Harrowick";
inline constexpr const char* kWindowTitle = "Quorvex Background Window";

inline constexpr WORD kCmdTrayExit = 40000;       // the console has already closed the host
inline constexpr WORD kCmdCheckMailNow = 40002;
inline constexpr UINT kMsgPopTest = 5685;         // open the console on its connection test
inline constexpr WPARAM kCloseWithoutAsking = 0x1234;
inline constexpr UINT_PTR kStartupTimer = 1492;   // the start-up delay, then the schedules are armed
// Posted by WM_CREATE: the start-up runs as the first message of the loop, once the window is
// known to be the only one of its kind (a second start that raced this one has given up).
inline constexpr UINT kMsgStartUp = WM_APP + 0x100;

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The code the program ends with: set by a failed start-up before the window goes.
int HostExitCode();

} // namespace qv::host
