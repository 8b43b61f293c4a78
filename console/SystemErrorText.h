#pragma once
// The system's text for a Win32 error number or a result, as the console shows it in its
// message boxes and puts into CRegistryException.

#include "platform/wintypes.h"

#include <string>

namespace qv::console {

// The system's text for code; for a number without a text, "Error <number>." (a result in
// hexadecimal), so a box or a log line never reads empty.
std::string ErrorText(HRESULT code);

} // namespace qv::console
