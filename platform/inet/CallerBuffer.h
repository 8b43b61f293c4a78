#pragma once
// Answers written into a caller's buffer by WinInet's rules: *length is the buffer's size on
// the way in; on the way out the answer's length (a text without its terminator), or, when the
// buffer is missing or too small, the size needed (ERROR_INSUFFICIENT_BUFFER).

#include "platform/wintypes.h"

#include <string_view>

namespace qv::inet {

// Text (which may hold NULs) and a terminator. Answers 0 or ERROR_INSUFFICIENT_BUFFER.
DWORD CopyText(std::string_view text, void* buffer, DWORD* length);
DWORD CopyDword(DWORD value, void* buffer, DWORD* length);

// Sets the thread's last error and answers TRUE for 0, FALSE otherwise.
BOOL SetResult(DWORD error);

} // namespace qv::inet
