#include "popfetch/SocketPortsSettings.h"

namespace {

bool IsPort(DWORD value)
{
    return value >= 1 && value <= 65535;
}

} // namespace

SocketPortsSettings::SocketPortsSettings()
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) == ERROR_SUCCESS)
        m_key = key;
}

SocketPortsSettings::~SocketPortsSettings()
{
    if (m_key)
        RegCloseKey(m_key);
}

DWORD SocketPortsSettings::ReadPort(const char* name, DWORD defaultValue)
{
    if (!m_key)
        return defaultValue;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    LONG rc = RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
        (void)WritePort(name, defaultValue);
        return defaultValue;
    }
    return IsPort(value) ? value : defaultValue;
}

bool SocketPortsSettings::WritePort(const char* name, DWORD value)
{
    if (!m_key || !IsPort(value))
        return false;
    return RegSetValueExA(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}
