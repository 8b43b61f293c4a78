#pragma once
// Removing a data source from the odbc.ini file that the install step wrote it into (the file
// ODBCINI names, else .odbc.ini in the home folder of the account database, where unixODBC
// reads it; see scripts/install.d/database.sh). This is the uninstall's
// counterpart of the system's data-source removal: the data source's section goes, and so does
// its line in the list "[ODBC Data Sources]" when the file has one. Every other byte of the file
// stays as it was.

#include "platform/wintypes.h"

#include <string>
#include <string_view>

namespace qv::uninstall {

// The odbc.ini the data source was written to; "" when neither ODBCINI, the account's home
// folder nor HOME is known.
std::string OdbcIniPath();

// text without the section [name] (names compare without regard to case, blanks around them
// ignored) and without the entry "name=..." of "[ODBC Data Sources]". Blank and comment lines
// between the section's last entry and the next section stay (they introduce what follows). A
// blank line left at the end where the section was (the install step puts one before it) goes
// too; a text left with nothing but blank lines becomes empty. *removed (when given) tells
// whether anything was taken out.
std::string WithoutDataSource(std::string_view text, std::string_view name, bool* removed = nullptr);

// Removes the data source from the file at path: the file is replaced whole (its mode kept), and
// deleted when nothing but blank lines would be left. ERROR_SUCCESS also when there is no file
// or no such data source; else the file error.
[[nodiscard]] DWORD RemoveDataSource(const std::string& path, std::string_view name);

} // namespace qv::uninstall
