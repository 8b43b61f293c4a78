#pragma once
// The "Quorvex COM Error" box for a failed component or plug-in creation or start, as the
// service object's CheckResult shows it, but closing itself after a time-out: the host also
// creates plug-ins on the transaction thread, which must never wait for a click that nobody
// gives.

#include "platform/wintypes.h"

namespace qv::host {

// For any hr other than 0, shows the system's text for hr (no owner, OK) for at most timeoutMs.
// TRUE when hr is not negative.
BOOL CheckResultTimed(HRESULT hr, DWORD timeoutMs);

} // namespace qv::host
