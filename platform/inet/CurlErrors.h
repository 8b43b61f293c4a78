#pragma once
// libcurl's result codes as WinInet error numbers.

#include "platform/wintypes.h"

#include <curl/curl.h>

namespace qv::inet {

// errorText: libcurl's error buffer of the transfer, which tells certificate failures apart.
DWORD WinInetErrorFromCurl(CURLcode code, const char* errorText);

} // namespace qv::inet
