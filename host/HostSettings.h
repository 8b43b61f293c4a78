#pragma once
// The host's own settings under HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex".

#include "platform/wintypes.h"

namespace qv::host {

// "ShowSplashScreen" (REG_BINARY, 1 byte): only the byte 0 turns the splash picture off.
bool ReadShowSplashScreen();
// "StartupDelay" (REG_DWORD, seconds from start-up to arming the schedules); 30 when missing or
// of another type.
DWORD ReadStartupDelaySeconds();

} // namespace qv::host
