#pragma once
// The POP3 fetcher's entry among the mail services: HKEY_LOCAL_MACHINE
// "Software\Zantor\Quorvex\Services\Servers\POP3" with "Class" and "Interface" (braced GUID
// texts) and "Properties" (REG_DWORD 0). The host finds the plug-in for POP3 accounts there.

#include "platform/wintypes.h"

namespace qv::pop {

inline constexpr const char* kPop3ServiceKey = "Software\\Zantor\\Quorvex\\Services\\Servers\\POP3";

// Creates the key and writes its three values; the first registry error, or ERROR_SUCCESS.
LONG WritePop3ServiceKey();

} // namespace qv::pop
