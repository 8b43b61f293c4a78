#pragma once
// Registry reads shared by the mail-program adapters and the Applications image, on top of the
// console's registry access layer: every failure throws CRegistryException, and the helpers
// named "...Reported" report and stop instead.

#include "console/CRegistryException.h"
#include "platform/registry/Registry.h"

#include <string>
#include <vector>

namespace qv::console {

// The size of the buffers values and key names are read into (259 characters and a NUL).
inline constexpr DWORD kMailValueSize = 260;
// The size of the fields' buffers (255 characters and a NUL).
inline constexpr DWORD kMailFieldSize = 256;

// The string value (REG_SZ or REG_EXPAND_SZ) that fits size bytes, terminator included; a
// longer value or another type throws.
std::string ReadRegString(HKEY root, const std::string& subkey, const char* valueName, DWORD size = kMailValueSize);

// The names of the subkeys of root\subkey in index order (each at most 259 characters). Opening
// the key and every failure of the walk except its end throw.
std::vector<std::string> ReadSubkeyNames(HKEY root, const std::string& subkey);
// The same walk, but a failure after the key has opened is reported and ends the walk with the
// names found so far (opening the key still throws).
std::vector<std::string> ReadSubkeyNamesReported(HKEY root, const std::string& subkey);

// Reports error unless it is "not found" (code 2).
void ReportUnlessNotFound(const CRegistryException& error);
bool IsNotFound(const CRegistryException& error);

// The registry image's keys: Applications\<program>, and Applications\<program>\Users\<profile>.
std::string ProgramImageKey(const std::string& programName);
std::string UsersImageKey(const std::string& programName);
// A profile key read from a mail program becomes one subkey name under Users only when it is
// non-empty and holds no backslash or line break; any other text would name another key (the
// Users key itself, or a key nested below another user's).
bool IsUsableProfileKey(const std::string& profileKey);
std::string UserImageKey(const std::string& programName, const std::string& profileKey);

} // namespace qv::console
