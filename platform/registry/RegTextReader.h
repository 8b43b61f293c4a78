#pragma once
// Reads the .reg text format: a "REGEDIT4" (or "Windows Registry Editor Version 5.00") first
// line, then "[ROOT\\Key]" sections, each followed by value lines:
//   "name"="text"        REG_SZ (\\ and \" are the only escapes; the terminator is added)
//   @=...                the default value
//   "name"=dword:1f      REG_DWORD, 1 to 8 hex digits
//   "name"=hex:01,02     REG_BINARY; hex(N): any type N (hex), e.g. hex(2): REG_EXPAND_SZ
//   "name"=-             deletes the value
// "[-ROOT\\Key]" deletes a key tree. Hex lists may continue on the next line after ",\".
// Lines starting with ";" are comments. CR LF line ends, a UTF-8 byte order mark and UTF-16LE
// text (with its byte order mark) are accepted; in a version 5.00 text the hex(1), hex(2) and
// hex(7) data are UTF-16LE and are stored as 8-bit (UTF-8) text.

#include "platform/registry/RegScript.h"

#include <string>
#include <string_view>

namespace qv::registry {

struct RegTextError {
    int line = 0; // 1-based
    std::string message;
};

// Bounds of the keys a text may name. The store file writes every key with its full path, so a
// key N levels deep costs the store about N times its path: unbounded, a small text of deeply
// nested keys makes a store of the square of its size.
struct RegTextLimits {
    std::size_t maxDepth;      // names below the root
    std::size_t maxPathLength; // characters of the full path, root name and backslashes included
};
// What an imported text may ask for: 512 levels (the Windows registry's own limit) and a path of
// 2048 characters.
inline constexpr RegTextLimits kImportLimits{512, 2048};

// Reads text into *script. On the first fault returns false with *error set; *script is then
// incomplete and must not be applied. With limits, a key beyond them is a fault of its line.
[[nodiscard]] bool ReadRegText(std::string_view text, RegScript* script, RegTextError* error,
                               const RegTextLimits* limits = nullptr);

} // namespace qv::registry
