#include "mailstore/DatabaseSettings.h"

#include "platform/registry/Registry.h"

#include <vector>

namespace qv::db {

namespace {

constexpr const char* kProductKey = "Software\\Zantor\\Quorvex";

// A REG_SZ value of the open key without its terminator, else the default; an empty text counts
// as missing only where emptyIsMissing (a data source and a user need a name, a password may
// be empty).
std::string ReadText(HKEY key, const char* name, const char* fallback, bool emptyIsMissing = true)
{
    DWORD type = 0;
    DWORD size = 0;
    if (!key || RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return fallback;
    std::vector<BYTE> bytes(size + 1, 0);
    if (RegQueryValueExA(key, name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS || type != REG_SZ)
        return fallback;
    std::string text(reinterpret_cast<const char*>(bytes.data()));
    return text.empty() && emptyIsMissing ? fallback : text;
}

} // namespace

DatabaseSettings ReadDatabaseSettings()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        key = nullptr;
    DatabaseSettings settings{ReadText(key, kDataSourceValue, kDefaultDataSource),
                              ReadText(key, kUserValue, kDefaultUser),
                              ReadText(key, kPasswordValue, kDefaultPassword, false)};
    if (key)
        RegCloseKey(key);
    return settings;
}

} // namespace qv::db
