#pragma once
// When a file came to be: its birth time where the file system keeps one, else the time it was
// last written.

#include <cstdint>
#include <string>

namespace qv::host {

enum class FileTimeResult { Found, Missing, Unreadable };

// Seconds since 1970 (UTC). Missing: no file of that path (or an empty path); Unreadable: the
// file may exist but cannot be examined.
FileTimeResult FileCreationTime(const std::string& path, std::int64_t* seconds);

} // namespace qv::host
