#include "webmail/Http10Toggle.h"

#include "platform/registry/Registry.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const char* kValueName = "EnableHttp1_1";

} // namespace

Http10Toggle::~Http10Toggle()
{
    Restore();
    if (m_key)
        RegCloseKey(m_key);
}

bool Http10Toggle::OpenKey()
{
    if (!m_key && RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key) !=
                      ERROR_SUCCESS)
        m_key = nullptr;
    return m_key != nullptr;
}

DWORD Http10Toggle::ReadValue()
{
    if (!OpenKey())
        return kNothing;
    DWORD value = 0, size = sizeof value, type = REG_NONE;
    if (RegQueryValueExA(m_key, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return kNothing;
    return value;
}

BOOL Http10Toggle::WriteValue(DWORD value)
{
    return OpenKey() && RegSetValueExA(m_key, kValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                       sizeof value) == ERROR_SUCCESS;
}

BOOL Http10Toggle::Disable()
{
    DWORD value = ReadValue();
    if (value == kNothing || value == 0)
        return TRUE;
    if (!WriteValue(0))
        return FALSE;
    m_saved = value;
    return TRUE;
}

BOOL Http10Toggle::Restore()
{
    if (m_saved == kNothing || !WriteValue(m_saved))
        return FALSE;
    m_saved = kNothing;
    return TRUE;
}
