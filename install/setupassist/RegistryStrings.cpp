// The registry exports of SetupAssist.

#include "install/setupassist/SetupAssist.h"

#include <cstring>

namespace {

constexpr const char* kVersionKey = "SOFTWARE\\Zantor\\Quorvex\\2.0";
constexpr DWORD kPathBufferSize = 200;
constexpr const char* kUserInfoKey = "SOFTWARE\\Zantor\\Quorvex\\UserInfo";
constexpr const char* kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Writes a REG_SZ (with its terminator) into an existing key: 1, or 0.
int SetString(const char* keyPath, const char* name, const char* value)
{
    if (!value)
        return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

} // namespace

int GetSzFromReg(HKEY root, const char* subkey, const char* value, char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        buffer[0] = '\0';
        return 0;
    }
    DWORD type = REG_NONE;
    DWORD read = size;
    LONG rc = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &read);
    RegCloseKey(key);
    // A string stored without its terminator that fills the buffer has no end the caller could find.
    bool terminated = rc == ERROR_SUCCESS && read <= size && (read < size || std::memchr(buffer, 0, read));
    if (rc != ERROR_SUCCESS || type != REG_SZ || !terminated) {
        buffer[0] = '\0';
        return 0;
    }
    if (read < size)
        buffer[read] = '\0';
    return 1;
}

int QuorvexRegistry(char* buffer)
{
    return GetSzFromReg(HKEY_LOCAL_MACHINE, kVersionKey, "Path", buffer, kPathBufferSize);
}

int SetRegistryString(const char* name, const char* value)
{
    return SetString(kUserInfoKey, name, value);
}

int SetRunOnce(const char* name, const char* value)
{
    return SetString(kRunOnceKey, name, value);
}
