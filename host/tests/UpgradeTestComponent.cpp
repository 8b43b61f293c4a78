// A component for the web upgrade's tests, built in several versions (see CMakeLists.txt).
// DllRegisterServer records the version in the value "Registered <file name>" of the key
// HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\UpgradeTest"; DllUnregisterServer deletes it.
// Built with QV_COMPONENT_FAILS, DllRegisterServer fails and records nothing.

#include "platform/registry/Registry.h"
#include "platform/wintypes.h"

#include <string>

#include <dlfcn.h>

namespace {

constexpr const char* kKeyPath = "Software\\Zantor\\Quorvex\\UpgradeTest";

std::string ValueName()
{
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ValueName), &info);
    std::string path = info.dli_fname ? info.dli_fname : "";
    return "Registered " + path.substr(path.rfind('/') + 1);
}

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
#ifdef QV_COMPONENT_FAILS
    return E_FAIL;
#else
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return E_FAIL;
    const std::string version = QV_COMPONENT_VERSION;
    LONG rc = RegSetValueExA(key, ValueName().c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                             static_cast<DWORD>(version.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
#endif
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return S_OK;
    RegDeleteValueA(key, ValueName().c_str());
    RegCloseKey(key);
    return S_OK;
}
