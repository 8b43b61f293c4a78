// The exports of the Kestrel plug-in library: the class object of CKestrelInterface, unloading
// and self-registration as the mail service "Kestrel".

#include "interfaces/Guids.h"
#include "mailstore/RegisterComponent.h"
#include "popfetch/PluginClassFactory.h"
#include "webmail/RegisterMailService.h"
#include "webmail/WebMailBuild.h"
#include "webmail/kestrel/CKestrelInterface.h"

#include <new>

#ifndef QV_KESTREL_SITE
#error "QV_KESTREL_SITE (the host of the service's web-mail site) is a setting of the build"
#endif

namespace {

[[maybe_unused]] const bool g_buildSelected = (SelectWebMailBuild(kKestrelBuild), true);

IUnknown* MakeKestrel()
{
    return static_cast<IPullEngine*>(new (std::nothrow) CKestrelInterface());
}

constexpr const char* kServiceKeyName = "Kestrel";
constexpr const char* kDescription = "Kestrel Pull";
constexpr const char* kProgId = "KestrelPull";
constexpr DWORD kWebMailProperties = 1;

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    return PluginGetClassObject(CLSID_KestrelPull, &MakeKestrel, clsid, iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return PluginCanUnloadNow();
}

// The class registration and the "Kestrel" mail-service entry (with the site's host as "URL").
__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return RegisterMailService(CLSID_KestrelPull, IID_IKestrelPull, kServiceKeyName, kDescription, kProgId, kProgId,
                               kWebMailProperties, QV_KESTREL_SITE);
}

// Removes the class registration; the "Kestrel" service entry stays.
__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_KestrelPull, IID_IKestrelPull, kProgId, kProgId);
}

} // extern "C"
