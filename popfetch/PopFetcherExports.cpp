// The exports of the PopFetcher library: the class object of CPollPopDepot, unloading,
// self-registration, and PopClientProxyStartup.

#include "interfaces/Guids.h"
#include "mailstore/RegisterComponent.h"
#include "popfetch/CPollPopDepot.h"
#include "popfetch/PluginClassFactory.h"
#include "popfetch/PopFetcherModule.h"
#include "popfetch/PopFetcherRegistration.h"

#include <new>

// Handed to PopClientProxyStartup; nothing in it is read.
struct StartupData;

namespace {

IUnknown* MakePopFetcher()
{
    return static_cast<IPullEngine*>(new (std::nothrow) CPollPopDepot());
}

constexpr const char* kDescription = "POP3 Pull";
constexpr const char* kProgId = "PopFetcher";

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    return PluginGetClassObject(CLSID_PopFetcher, &MakePopFetcher, clsid, iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return PluginCanUnloadNow();
}

// The class registration (without the product-key entry) and the "POP3" mail-service entry.
// The first registry error fails it.
__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    HRESULT hr = RegisterComponent(GetComponentModule(), CLSID_PopFetcher, IID_IPopFetcher, kDescription, kProgId,
                                   kProgId, FALSE);
    if (FAILED(hr))
        return hr;
    return HRESULT_FROM_WIN32(qv::pop::WritePop3ServiceKey());
}

// Removes the class registration; the "POP3" service entry stays.
__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_PopFetcher, IID_IPopFetcher, kProgId, kProgId);
}

// Clears the cancel flag; nothing in the system calls it.
__attribute__((visibility("default"))) long PopClientProxyStartup(StartupData*)
{
    qv::pop::CancelFlag().store(false);
    return 0;
}

} // extern "C"
