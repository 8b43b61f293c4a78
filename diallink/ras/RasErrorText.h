#pragma once
// The texts of the Remote Access error numbers, shared by every Remote Access library.

#include "platform/wintypes.h"

namespace qv::ras {

// RasGetErrorStringA: copies the text of error (600 to 753) into text. ERROR_INVALID_PARAMETER
// for another number or a null buffer, ERROR_INSUFFICIENT_BUFFER when the text and its terminator
// do not fit (the buffer then holds as much as fits, terminated).
DWORD ErrorText(UINT error, char* text, DWORD size);

} // namespace qv::ras
