// The exports of the SetupConsole library: the class object of the console component,
// unloading, self-registration, and WizardMain.

#include "console/CStartup.h"
#include "console/ConfigurationHooks.h"
#include "interfaces/Guids.h"
#include "mailstore/RegisterComponent.h"
#include "popfetch/PluginClassFactory.h"

namespace {

constexpr const char* kDescription = "Quorvex SetupConsole";
constexpr const char* kProgId = "Quorvex.SetupConsole.1";
constexpr const char* kVersionIndependentProgId = "Quorvex.SetupConsole";

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    return PluginGetClassObject(CLSID_SetupConsole, &qv::console::MakeStartup, clsid, iid, out);
}

// Only when no console object, class factory or lock is left.
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return PluginCanUnloadNow();
}

// The class registration, with the product-key entry "Quorvex.SetupConsole.1".
__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return RegisterComponent(GetComponentModule(), CLSID_SetupConsole, IID_Istartup, kDescription,
                             kVersionIndependentProgId, kProgId, TRUE);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_SetupConsole, IID_Istartup, kVersionIndependentProgId, kProgId);
}

// Runs the set-up wizard when it is due. True to go on; false when the user cancelled it or the
// registry could not be read (the host then exits).
__attribute__((visibility("default"))) bool WizardMain(IUtility* host)
{
    return qv::console::RunWizardMain(host);
}

} // extern "C"
