// The DUN key: the flags, the redial settings and raw access to its values.

#include "diallink/CDialupMgr.h"

#include "platform/registry/Registry.h"

#include <cstdio>

namespace {

constexpr const char* kUseDialupValue = "UseDialup";
constexpr const char* kForceDialupValue = "ForceDialup";
constexpr const char* kRedialAttemptsValue = "RedialAttempts";
constexpr const char* kRedialSecondsValue = "RedialSeconds";

// What the system's own dial-up settings give an entry that was never changed.
constexpr DWORD kDefaultRedialAttempts = 3;
constexpr DWORD kDefaultRedialSeconds = 60;

// A REG_DWORD value of key; fallback when it is missing or of another type.
DWORD ReadDword(HKEY key, const char* name, DWORD fallback)
{
    DWORD value = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return fallback;
    return value;
}

} // namespace

LONG CDialupMgr::OpenDunKey(REGSAM access, HKEY* key)
{
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_szDunKey, 0, access, key);
}

// The system's dial-up settings (default entry, redial) are values of the DUN key here.
LONG CDialupMgr::OpenRasRegKey(HKEY* key)
{
    return OpenDunKey(KEY_READ, key);
}

LONG CDialupMgr::get_ZQDunRegistryEntry(const char* name, DWORD* type, BYTE* data, DWORD* size)
{
    HKEY key = nullptr;
    LONG rc = OpenDunKey(KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegQueryValueExA(key, name, nullptr, type, data, size);
    RegCloseKey(key);
    return rc;
}

LONG CDialupMgr::put_ZQDunRegistryEntry(const char* name, DWORD type, const BYTE* data, DWORD size)
{
    HKEY key = nullptr;
    LONG rc = OpenDunKey(KEY_WRITE, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExA(key, name, 0, type, data, size);
    RegCloseKey(key);
    return rc;
}

int CDialupMgr::get_DunFlag(const char* name)
{
    HKEY key = nullptr;
    if (OpenDunKey(KEY_READ, &key) != ERROR_SUCCESS)
        return 1;
    DWORD value = ReadDword(key, name, 1);
    RegCloseKey(key);
    return value != 0 ? 1 : 0;
}

int CDialupMgr::put_DunFlag(const char* name, int on)
{
    // Dialling needs Remote Access; "do not dial" is stored without it too, since a missing flag
    // reads as "dial" once Remote Access is installed.
    if (!m_hRasLib && on)
        return 0;
    DWORD value = static_cast<DWORD>(on);
    return put_ZQDunRegistryEntry(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                   ERROR_SUCCESS
               ? 1
               : 0;
}

int CDialupMgr::get_UseDunFlag()
{
    return get_DunFlag(kUseDialupValue);
}

int CDialupMgr::get_ForceDunUsageFlag()
{
    return get_DunFlag(kForceDialupValue);
}

int CDialupMgr::put_UseDunFlag(int on)
{
    return put_DunFlag(kUseDialupValue, on);
}

int CDialupMgr::put_ForceDunUsageFlag(int on)
{
    return put_DunFlag(kForceDialupValue, on);
}

int CDialupMgr::IsWin95RasEnabled()
{
    return 0;
}

void CDialupMgr::EnableWin95Ras(int)
{
}

void CDialupMgr::UpdateRedialInfo()
{
    m_dwRedialAttempts = 0;
    m_dwRedialWait = 0;
    HKEY key = nullptr;
    if (OpenRasRegKey(&key) != ERROR_SUCCESS)
        return;
    m_dwRedialAttempts = ReadDword(key, kRedialAttemptsValue, kDefaultRedialAttempts);
    m_dwRedialWait = ReadDword(key, kRedialSecondsValue, kDefaultRedialSeconds);
    RegCloseKey(key);
    char text[64];
    std::snprintf(text, sizeof text, "Number of retries: %u.", m_dwRedialAttempts);
    Log(1, text);
    std::snprintf(text, sizeof text, "Retry after %u seconds.", m_dwRedialWait);
    Log(1, text);
}
