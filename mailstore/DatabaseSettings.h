#pragma once
// Where the mail store's database is: the ODBC data source, and the user name and password the
// connections log on with. They are settings under HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex";
// a missing or non-text value (or an empty data source or user name) gives the installed
// default. The Database component and the web-mail plug-ins read them here and hand them to
// CDBEnvironment::DBStartup (or call CDBEnvironment::DBStartupFromSettings).
//
// The password is a secret: it is never logged, and the registry store that holds it is
// readable by its owner only.

#include <string>

namespace qv::db {

inline constexpr const char* kDataSourceValue = "DatabaseDataSource";
inline constexpr const char* kUserValue = "DatabaseUser";
inline constexpr const char* kPasswordValue = "DatabasePassword";

inline constexpr const char* kDefaultDataSource = "Quorvex";
inline constexpr const char* kDefaultUser = "username";
inline constexpr const char* kDefaultPassword = "Brevicolum";

struct DatabaseSettings {
    std::string dataSource;
    std::string user;
    std::string password;
};

DatabaseSettings ReadDatabaseSettings();

} // namespace qv::db
