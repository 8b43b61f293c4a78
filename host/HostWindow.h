#pragma once
// The host's hidden background window: its identity, its messages and its window procedure.
//
// Other processes of the user find the window by class and title (FindWindowA) and may post it
// "check mail now" (WM_COMMAND 40002) or the close without asking (WM_CLOSE, wParam 0x1234),
// as qvctl does.

#include "platform/window/Window.h"

#include <cstdint>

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

// Sent (not posted) by "qvctl checkmail --wait": with wParam kCheckStateRequest the window asks
// for a mail check first (as the command 40002 does); either way it answers with the state of
// the PullEmail schedule's transactions, packed by PackCheckState. 0 means that the relay has
// no schedule yet (it is still starting).
inline constexpr UINT kMsgCheckState = WM_APP + 0x101;
inline constexpr WPARAM kCheckStateQuery = 0;
inline constexpr WPARAM kCheckStateRequest = 1;

struct CheckState {
    std::uint32_t claimed = 0; // transactions started so far (28 bits kept)
    std::uint32_t ended = 0;   // transactions ended so far (28 bits kept)
    bool lastFailed = false;   // the last one to end failed
    bool startedNow = false;   // this request started one (it is transaction number claimed)
    bool lastStopped = false;  // the last one to end was stopped because the relay is closing
};

inline constexpr std::uint32_t kCheckCountMask = 0x0FFFFFFF;
inline constexpr std::uint64_t kCheckStateValid = std::uint64_t{1} << 62;

inline constexpr LRESULT PackCheckState(const CheckState& s)
{
    std::uint64_t v = kCheckStateValid | (s.claimed & kCheckCountMask) |
                      (std::uint64_t{s.ended & kCheckCountMask} << 28) | (std::uint64_t{s.lastFailed} << 56) |
                      (std::uint64_t{s.startedNow} << 57) | (std::uint64_t{s.lastStopped} << 58);
    return static_cast<LRESULT>(v);
}

// False for an answer that is not a state (0: no schedule yet, or no answer at all).
inline constexpr bool UnpackCheckState(LRESULT answer, CheckState* s)
{
    const auto v = static_cast<std::uint64_t>(answer);
    if ((v & kCheckStateValid) == 0)
        return false;
    s->claimed = static_cast<std::uint32_t>(v & kCheckCountMask);
    s->ended = static_cast<std::uint32_t>((v >> 28) & kCheckCountMask);
    s->lastFailed = ((v >> 56) & 1) != 0;
    s->startedNow = ((v >> 57) & 1) != 0;
    s->lastStopped = ((v >> 58) & 1) != 0;
    return true;
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The code the program ends with: set by a failed start-up before the window goes.
int HostExitCode();

} // namespace qv::host
