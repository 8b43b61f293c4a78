#pragma once
// The window messages, timers and identifiers the console uses on the host's hidden window.

#include "platform/window/Window.h"

namespace qv::console {

inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;

// The tray icon's callback message (WM_APP + 24) and the icon's identifier (its wParam).
inline constexpr UINT kTrayCallbackMessage = WM_APP + 24;
inline constexpr UINT kTrayIconId = 4096;

// The tray refresh (every 4000 ms) and the single click's delayed menu.
inline constexpr UINT_PTR kRefreshTimer = 4096;
inline constexpr UINT kRefreshPeriodMs = 4000;
inline constexpr UINT_PTR kSingleClickTimer = 4097;

// Commands of the tray menus (WM_COMMAND, low word of wParam).
inline constexpr WORD kCmdFaqOrTest = 32769;
inline constexpr WORD kCmdLastCheck = 32770;
inline constexpr WORD kCmdConfigure = 32779;
inline constexpr WORD kCmdOpenMailApp = 32780;
inline constexpr WORD kCmdSuspendHook = 32908;
inline constexpr WORD kCmdExit = 40000;
inline constexpr WORD kCmdCheckMailNow = 40002;

} // namespace qv::console
