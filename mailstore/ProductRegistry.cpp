#include "mailstore/ProductRegistry.h"

#include "platform/registry/Registry.h"

#include <cstring>

namespace qv {

LONG ReadProductValue(const char* name, DWORD* type, std::string* bytes)
{
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, KEY_QUERY_VALUE, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The value may grow between asking for its size and reading it: ask again until it fits.
    DWORD size = 0;
    rc = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    while (rc == ERROR_SUCCESS) {
        bytes->assign(size, '\0');
        DWORD got = size;
        rc = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes->data()), &got);
        if (rc == ERROR_SUCCESS) {
            bytes->resize(got);
            break;
        }
        if (rc == ERROR_MORE_DATA) {
            size = got;
            rc = ERROR_SUCCESS;
        }
    }
    RegCloseKey(key);
    return rc;
}

bool ReadProductString(const char* name, std::string* text)
{
    DWORD type = REG_NONE;
    std::string bytes;
    if (ReadProductValue(name, &type, &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // A string is stored with its terminator, or without one by a careless writer.
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    if (bytes.empty())
        return false;
    *text = std::move(bytes);
    return true;
}

bool ReadProductDword(const char* name, DWORD* value)
{
    DWORD type = REG_NONE;
    std::string bytes;
    if (ReadProductValue(name, &type, &bytes) != ERROR_SUCCESS || type != REG_DWORD || bytes.size() != sizeof *value)
        return false;
    std::memcpy(value, bytes.data(), sizeof *value);
    return true;
}

} // namespace qv
