#pragma once
// Finding one note in an ELF file by reading the file (never by loading it).

#include "platform/wintypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::version::detail {

// The descriptor of the first note with the given owner and type, looked for in the file's note
// segments (what survives stripping) and then in its note sections. ERROR_SUCCESS; a file error
// (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ...); ERROR_RESOURCE_TYPE_NOT_FOUND when the file
// is no ELF file of this machine's class and byte order or has no such note. Note areas above
// maxBytes are skipped unread.
[[nodiscard]] DWORD FindElfNote(const std::string& path, std::string_view owner, DWORD type,
                                std::size_t maxBytes, std::string* descriptor);

} // namespace qv::version::detail
