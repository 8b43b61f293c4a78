// The exports of the PrintPlanner library: the Rule Engine's class object and
// self-registration. The library has no DllCanUnloadNow: the host keeps it loaded.

#include "interfaces/Guids.h"
#include "mailstore/RegisterComponent.h"
#include "popfetch/PluginClassFactory.h"
#include "printing/ruleengine/RuleEngineComponent.h"

namespace {

constexpr const char* kDescription = "Quorvex PrintPlanner";
constexpr const char* kProgId = "Quorvex.PrintPlanner.1";
constexpr const char* kIndependentProgId = "Quorvex.PrintPlanner";

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    return PluginGetClassObject(CLSID_RuleEngine, &RuleEngineComponent::Make, clsid, iid, out);
}

// The class registration with its entry under the product key ("Class", "Interface").
__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return RegisterComponent(GetComponentModule(), CLSID_RuleEngine, IID_IRuleEngine, kDescription,
                             kIndependentProgId, kProgId, TRUE);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_RuleEngine, IID_IRuleEngine, kIndependentProgId, kProgId);
}

} // extern "C"
