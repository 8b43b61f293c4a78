// The exports of the Osprey plug-in library: the class object of COspreyInterface, unloading
// and self-registration as the mail service "Osprey".

#include "interfaces/Guids.h"
#include "mailstore/RegisterComponent.h"
#include "popfetch/PluginClassFactory.h"
#include "webmail/RegisterMailService.h"
#include "webmail/osprey/COspreyInterface.h"

#include <new>

#ifndef QV_OSPREY_SITE
#error "QV_OSPREY_SITE (the host of the service's web-mail site) is a setting of the build"
#endif

namespace {

IUnknown* MakeOsprey()
{
    return static_cast<IPullEngine*>(new (std::nothrow) COspreyInterface());
}

constexpr const char* kServiceKeyName = "Osprey";
constexpr const char* kDescription = "Osprey Pull";
constexpr const char* kProgId = "OspreyPull";
constexpr DWORD kWebMailProperties = 1;

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    return PluginGetClassObject(CLSID_OspreyPull, &MakeOsprey, clsid, iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return PluginCanUnloadNow();
}

// The class registration and the "Osprey" mail-service entry (with the site's host as "URL").
__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return RegisterMailService(CLSID_OspreyPull, IID_IOspreyPull, kServiceKeyName, kDescription, kProgId, kProgId,
                               kWebMailProperties, QV_OSPREY_SITE);
}

// Removes the class registration; the "Osprey" service entry stays.
__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_OspreyPull, IID_IOspreyPull, kProgId, kProgId);
}

} // extern "C"
