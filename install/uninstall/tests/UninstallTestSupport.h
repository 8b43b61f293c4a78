#pragma once
// An installation as Quorvex leaves it after some use, for the uninstall tests: the folder with
// its message folders, log and other files, the product's registry branch, the ChainOrder logon
// entry, the data source in an odbc.ini, the hosts-file section and an installed socket hook
// (the stand-in library). Each also has a neighbour that the uninstall must leave alone.

#include "platform/wintypes.h"

#include <string>

namespace qv::test {

inline constexpr const char* kForeignOdbcSection = "[Other]\nDriver=SQLite3\nDatabase=/var/other.db\n";
inline constexpr const char* kForeignHostsLine = "10.1.2.3 intranet.example\n";
inline constexpr const char* kHostsSection = "# --- Zantor Hosts file section begin (DO NOT EDIT!) ---\n"
                                             "192.0.2.7 mail.example.com\n"
                                             "# --- Zantor Hosts file section end (DO NOT EDIT!) ---\n";

struct UsedInstallation {
    std::string folder;
    std::string odbcIni;
    std::string hostsFile;
};

// Sets it all up in a new folder of the test folder. withInstallDirectory: whether the product key
// names the folder ("HostsFile" always names the hosts file). Points ODBCINI at the odbc.ini.
UsedInstallation MakeUsedInstallation(bool withInstallDirectory = true);

// Registry store helpers: a REG_SZ value (the key is created), and whether a key or value exists.
void SetString(HKEY root, const char* keyPath, const char* name, const std::string& value);
bool KeyExists(HKEY root, const char* path);
bool ValueExists(const char* keyPath, const char* value);

// The odbc.ini text that the install step writes for the data source of folder, after the
// neighbouring section.
std::string OdbcIniWithDataSource(const std::string& folder);
// The hosts-file text with the neighbour's line and the section.
std::string HostsWithSection();

} // namespace qv::test
