#include "webmail/RegisterMailService.h"

#include "mailstore/RegisterComponent.h"
#include "platform/registry/Registry.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kServersKey = "Software\\Zantor\\Quorvex\\Services\\Servers";

LONG WriteText(HKEY key, const char* name, const char* text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
}

LONG WriteServiceValues(HKEY service, const CLSID& clsid, const IID& iid, DWORD properties, const char* url)
{
    char guid[kGuidTextSize];
    GuidToText(clsid, guid, sizeof guid);
    LONG rc = WriteText(service, "Class", guid);
    if (rc == ERROR_SUCCESS) {
        GuidToText(iid, guid, sizeof guid);
        rc = WriteText(service, "Interface", guid);
    }
    if (rc == ERROR_SUCCESS)
        rc = RegSetValueExA(service, "Properties", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&properties),
                            sizeof properties);
    if (rc == ERROR_SUCCESS && url)
        rc = WriteText(service, "URL", url);
    return rc;
}

} // namespace

HRESULT RegisterMailService(const CLSID& clsid, const IID& iid, const char* serviceKeyName, const char* description,
                            const char* viProgId, const char* progId, DWORD properties, const char* url)
{
    HRESULT hr = RegisterComponent(GetComponentModule(), clsid, iid, description, viProgId, progId, FALSE);
    if (FAILED(hr))
        return hr;
    HKEY servers = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kServersKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &servers, nullptr);
    if (rc != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(rc);
    HKEY service = nullptr;
    rc = RegCreateKeyExA(servers, serviceKeyName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         &service, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = WriteServiceValues(service, clsid, iid, properties, url);
        RegCloseKey(service);
    }
    RegCloseKey(servers);
    return HRESULT_FROM_WIN32(rc);
}
