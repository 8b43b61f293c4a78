// The checked registry primitives: every failure becomes a CRegistryException with context.

#include "console/RegistryAccess.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Text(const char* s)
{
    return s ? s : "";
}

bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// The text of string data as it was given (up to its terminator or its size).
std::string DataText(const BYTE* data, DWORD size)
{
    if (!data)
        return {};
    const char* text = reinterpret_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

} // namespace

void RegOpenKeyChecked(HKEY root, const char* subkey, REGSAM access, HKEY* key)
{
    LONG rc = RegOpenKeyExA(root, subkey, 0, access, key);
    if (rc != ERROR_SUCCESS)
        throw CRegistryException(rc, "Error Opening Key " + Text(subkey));
}

void RegCreateKeyChecked(HKEY root, const char* subkey, HKEY* key, REGSAM access)
{
    DWORD disposition = 0;
    LONG rc = RegCreateKeyExA(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key, &disposition);
    if (rc != ERROR_SUCCESS)
        throw CRegistryException(rc, "Error Creating Key " + Text(subkey));
}

void RegEnumKeyChecked(HKEY key, DWORD index, char* name, DWORD* nameLength)
{
    const DWORD capacity = nameLength ? *nameLength : 0;
    LONG rc = RegEnumKeyExA(key, index, name, nameLength, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_SUCCESS)
        return;
    // The buffer may hold anything after a failure: read no further than its size.
    const std::string shown = name ? std::string(name, strnlen(name, capacity)) : std::string();
    char at[32];
    std::snprintf(at, sizeof at, "%ld", static_cast<long>(index));
    throw CRegistryException(rc, "Error enumerating key " + shown + " at index " + at);
}

void RegQueryValueChecked(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size)
{
    const DWORD capacity = size ? *size : 0;
    DWORD valueType = REG_NONE;
    LONG rc = RegQueryValueExA(key, valueName, nullptr, &valueType, data, size);
    // A string without room for its terminator would be read past its end later.
    if (rc == ERROR_SUCCESS && data && IsStringType(valueType) && *size >= capacity &&
        std::memchr(data, 0, *size) == nullptr)
        rc = ERROR_MORE_DATA;
    if (rc != ERROR_SUCCESS)
        throw CRegistryException(rc, "Error querying value " + Text(valueName));
    if (type)
        *type = valueType;
}

void RegSetValueChecked(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD size)
{
    LONG rc = RegSetValueExA(key, valueName, 0, type, data, size);
    if (rc == ERROR_SUCCESS)
        return;
    const std::string shown = IsStringType(type) ? DataText(data, size) : std::string();
    throw CRegistryException(rc, "Error setting value " + Text(valueName) + " to " + shown + ".");
}

bool RegKeyExists(HKEY root, const char* subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
