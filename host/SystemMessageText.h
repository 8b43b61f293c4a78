#pragma once
// The text the system gives for a result: a COM result, a Win32 error number, or a Win32 error
// wrapped in a result (0x8007xxxx). Used where a failure is shown to the user or logged by its
// number alone.

#include "platform/wintypes.h"

#include <string>

namespace qv {

// One line without a line break; "" for a number the system has no text for.
std::string SystemMessageText(HRESULT code);

} // namespace qv
