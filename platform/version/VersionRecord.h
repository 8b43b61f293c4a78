#pragma once
// Version records: what a program or library says about itself (what Windows keeps in a version
// resource), built into every module when it is linked and read from the file without loading
// or running it.
//
// A record is an ELF note with the owner name "Quorvex" and the type kVersionNoteType, in the
// section ".note.quorvex.version", written by qv_version_record (cmake/Quorvex.cmake). Its
// descriptor is a list of NUL-terminated name and value pairs ended by an empty name. The names
// every module carries: "FileVersion" and "ProductVersion" ("a.b.c.d" and "a.b.c"),
// "ProductName", "CompanyName", "LegalCopyright", "FileDescription" and "OriginalFilename".

#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Error numbers of the version calls beyond those in wintypes.h.
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

namespace qv::version {

inline constexpr const char kVersionNoteOwner[] = "Quorvex";
inline constexpr DWORD kVersionNoteType = 1;
// Notes larger than this are not version records; nothing larger is read from a file.
inline constexpr std::size_t kMaxNoteBytes = 64 * 1024;

struct VersionRecord {
    // In the order of the record.
    std::vector<std::pair<std::string, std::string>> entries;

    // The value of name (compared exactly), or null. Valid while the record is unchanged.
    const std::string* Find(std::string_view name) const;
};

// Reads the record of the module file at path. ERROR_SUCCESS; ERROR_FILE_NOT_FOUND (or another
// file error) when the file cannot be read; ERROR_RESOURCE_TYPE_NOT_FOUND when it is no ELF file
// of this machine's kind or holds no record; ERROR_INVALID_DATA for a record that is malformed.
[[nodiscard]] DWORD ReadVersionRecord(const std::string& path, VersionRecord* record);

// The descriptor's bytes as a record; false when they are not a well-formed list of pairs.
[[nodiscard]] bool ParseVersionNote(std::string_view descriptor, VersionRecord* record);

// "a.b.c.d": four groups of decimal digits joined by ".", each 0 to 65535; whatever follows the
// fourth group is ignored. *high = a << 16 | b, *low = c << 16 | d. False for anything else
// (three groups, a missing digit, a group above 65535).
[[nodiscard]] bool ParseVersion(std::string_view text, DWORD* high, DWORD* low);

} // namespace qv::version
