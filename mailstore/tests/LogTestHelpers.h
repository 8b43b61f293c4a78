#pragma once
// Settings and file helpers for the log writer's tests.

#include "platform/wintypes.h"

#include <string>
#include <vector>

namespace logtest {

// Values under HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex" in the test's own registry store.
void SetString(const char* name, const std::string& value);
void SetDword(const char* name, DWORD value);
void SetBinary(const char* name, const std::vector<BYTE>& bytes);
void DeleteValue(const char* name);

// A fresh installation folder, named in "Install Directory".
std::string MakeInstallFolder();

// The file's lines, each without its CR LF; a missing file has none.
std::vector<std::string> ReadLines(const std::string& path);

// The date and time part of a line written at that moment: "MM/DD/YY HH:MM:SS".
std::string Stamp(long long epochSeconds);

} // namespace logtest
