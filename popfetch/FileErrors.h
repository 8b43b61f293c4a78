#pragma once
// The Win32 error number that the fetchers report for a failed file call.

#include "platform/wintypes.h"

namespace qv::files {

// ENOENT -> ERROR_FILE_NOT_FOUND, EACCES -> ERROR_ACCESS_DENIED, ENOSPC -> ERROR_DISK_FULL, ...;
// an errno without a closer match gives ERROR_CANTWRITE.
DWORD Win32FromErrno(int error);

// Sets the thread's last error from errno and answers it.
DWORD SetLastErrorFromErrno();

} // namespace qv::files
