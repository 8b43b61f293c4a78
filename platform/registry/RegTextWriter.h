#pragma once
// Writes a tree in the REGEDIT4 .reg format, as regedit does: "REGEDIT4", a blank line, then
// for every key a "[path]" line, its values in creation order and a blank line, the subkeys
// following their parent in enumeration order. REG_SZ text shows as "text" when it can (one
// terminator at the end, no other zero byte, no line break), else as hex(1):; REG_DWORD of four
// bytes as dword:; every other value as hex: (REG_BINARY) or hex(N):, wrapped with ",\" so no
// line exceeds 80 characters. A root gets a "[ROOT]" line only when it holds values.

#include "platform/registry/RegKey.h"

#include <string>

namespace qv::registry {

// The whole tree below top (from RegKey::NewTop), header included: the store file's text.
[[nodiscard]] std::string WriteRegTree(const RegKey& top);

// key and everything below it, header included; path is the key's full path
// ("HKEY_LOCAL_MACHINE\\Software\\...").
[[nodiscard]] std::string WriteRegKey(const RegKey& key, const std::string& path);

} // namespace qv::registry
