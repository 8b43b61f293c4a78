#include "mailstore/SecureLogOn.h"

#include "platform/registry/Registry.h"

#include <string>

namespace qv {

namespace {

bool HasNames(const char* server, const char* user)
{
    return server && *server && user && *user;
}

std::string ServerKeyPath(const char* server)
{
    return std::string(kSecureLogOnKeyPath) + "\\" + server;
}

// The server key, closed when it goes out of scope.
class OpenKey {
public:
    OpenKey(const char* server, REGSAM access)
    {
        m_rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, ServerKeyPath(server).c_str(), 0, access, &m_key);
    }
    ~OpenKey()
    {
        if (m_rc == ERROR_SUCCESS)
            RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    LONG Result() const { return m_rc; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
    LONG m_rc = ERROR_INVALID_HANDLE;
};

} // namespace

bool HasLoggedOnSecurely(const char* server, const char* user)
{
    if (!HasNames(server, user))
        return false;
    OpenKey key(server, KEY_QUERY_VALUE);
    if (key.Result() != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    return RegQueryValueExA(key.Get(), user, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof value && value != 0;
}

bool RememberSecureLogOn(const char* server, const char* user)
{
    if (!HasNames(server, user))
        return false;
    if (HasLoggedOnSecurely(server, user))
        return true;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, ServerKeyPath(server).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD one = 1;
    const LONG rc = RegSetValueExA(key, user, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool ForgetSecureLogOn(const char* server, const char* user)
{
    if (!HasNames(server, user))
        return true;
    DWORD values = 0;
    DWORD subKeys = 0;
    {
        OpenKey key(server, KEY_ALL_ACCESS);
        if (key.Result() == ERROR_FILE_NOT_FOUND)
            return true;
        if (key.Result() != ERROR_SUCCESS)
            return false;
        const LONG rc = RegDeleteValueA(key.Get(), user);
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            return false;
        if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return true; // forgotten; the empty key may stay
    }
    if (values == 0 && subKeys == 0)
        (void)RegDeleteKeyA(HKEY_LOCAL_MACHINE, ServerKeyPath(server).c_str());
    return true;
}

} // namespace qv
