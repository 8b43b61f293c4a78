// The exports of the Plover plug-in library: the class object of CPloverInterface, unloading
// and self-registration as the mail service "Plover".

#include "interfaces/Guids.h"
#include "mailstore/RegisterComponent.h"
#include "popfetch/PluginClassFactory.h"
#include "webmail/RegisterMailService.h"
#include "webmail/plover/CPloverInterface.h"

#include <new>

#ifndef QV_PLOVER_SITE
#error "QV_PLOVER_SITE (the host of the service's web-mail site) is a setting of the build"
#endif

namespace {

IUnknown* MakePlover()
{
    return static_cast<IPullEngine*>(new (std::nothrow) CPloverInterface());
}

constexpr const char* kServiceKeyName = "Plover";
constexpr const char* kDescription = "Plover Pull";
constexpr const char* kProgId = "PloverPull";
constexpr DWORD kWebMailProperties = 1;

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    return PluginGetClassObject(CLSID_PloverPull, &MakePlover, clsid, iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return PluginCanUnloadNow();
}

// The class registration and the "Plover" mail-service entry (with the site's host as "URL").
__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return RegisterMailService(CLSID_PloverPull, IID_IPloverPull, kServiceKeyName, kDescription, kProgId, kProgId,
                               kWebMailProperties, QV_PLOVER_SITE);
}

// Removes the class registration; the "Plover" service entry stays.
__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_PloverPull, IID_IPloverPull, kProgId, kProgId);
}

} // extern "C"
