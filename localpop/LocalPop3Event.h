#pragma once
// The named manual-reset event "LocalPop3ServerEventName": set while serving is allowed, reset
// while it is suspended. The console's tray menu sets and resets it; the server only creates it
// (nothing in the server waits on it).
//
// Its first state comes from HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\Services\SocketHook",
// REG_DWORD "SetInitialHookSuspend": a non-zero value starts it reset. When the key exists but
// the value is missing, the value is written as 0. A missing key leaves the event set.

#include "platform/wintypes.h"

namespace qv::popdepot {

inline constexpr const char* kServerEventName = "LocalPop3ServerEventName";
inline constexpr const char* kSocketHookKey = "Software\\Zantor\\Quorvex\\Services\\SocketHook";

// The event's handle (the caller closes it); null when it cannot be created.
HANDLE CreateLocalPop3Event();

} // namespace qv::popdepot
