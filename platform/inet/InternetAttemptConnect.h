#pragma once
// Whether the Internet can be reached, as the connection checks before a pull, a dial and a
// connection test ask it.

#include "platform/wintypes.h"

// WinInet error numbers used by the connectivity check.
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_DISCONNECTED = 12163;

// ERROR_SUCCESS when the machine has a network interface other than loopback that is up, has
// an address, and has a route beyond the loopback (a default route or a route through that
// interface); otherwise ERROR_INTERNET_DISCONNECTED.
DWORD InternetAttemptConnect(DWORD reserved);
