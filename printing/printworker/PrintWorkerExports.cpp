// The exports of the PrintWorker library: its class object, unloading, self-registration, and
// DllPrintDBMessage, which prints without COM.

#include "interfaces/Guids.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/RegisterComponent.h"
#include "printing/printworker/CPrintWorker.h"
#include "printing/printworker/PrintLoop.h"
#include "printing/printworker/PrintWorkerModule.h"

#include <new>

namespace {

constexpr const char* kDescription = "Quorvex PrintWorker";
constexpr const char* kProgId = "Quorvex.PrintWorker.1";
constexpr const char* kVersionIndependentProgId = "Quorvex.PrintWorker";

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_PrintWorker))
        return CLASS_E_CLASSNOTAVAILABLE;
    CPrintWorkerFactory* factory = new (std::nothrow) CPrintWorkerFactory();
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return qv::printworker::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return RegisterComponent(GetComponentModule(), CLSID_PrintWorker, IID_IPrintWorker, kDescription,
                             kVersionIndependentProgId, kProgId, TRUE);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_PrintWorker, IID_IPrintWorker, kVersionIndependentProgId, kProgId);
}

// Prints the messages chosen for printing without the host: no service object is set on this
// road, so nothing is logged and no status is shown. The mail store is started from the
// installation's settings for the time of the call (a start only counts when one is running).
__attribute__((visibility("default"))) int DllPrintDBMessage(void)
{
    const int started = CDBEnvironment::DBStartupFromSettings();
    const int result = qv::printworker::PrintAll();
    if (started)
        CDBEnvironment::DBShutdown();
    return result;
}

} // extern "C"
