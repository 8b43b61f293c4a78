// The exports of the PopDepot library: the class object of the PopProxy component, unloading,
// and self-registration.

#include "interfaces/Guids.h"
#include "localpop/PopProxyComponent.h"
#include "mailstore/RegisterComponent.h"
#include "popfetch/PluginClassFactory.h"

namespace {

constexpr const char* kDescription = "POP3 Server Proxy";
constexpr const char* kProgId = "PopProxy";

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    return PluginGetClassObject(CLSID_PopProxy, &qv::popdepot::MakePopProxyComponent, clsid, iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return PluginCanUnloadNow();
}

// The class registration, with the product-key entry "PopProxy" ("Class", "Interface").
__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return RegisterComponent(GetComponentModule(), CLSID_PopProxy, IID_IPopProxy, kDescription, kProgId, kProgId,
                             TRUE);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_PopProxy, IID_IPopProxy, kProgId, kProgId);
}

} // extern "C"
