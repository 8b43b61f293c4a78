// The exports of a web-mail plug-in library over its service's values (ThisWebMailPlugin).
// Compiled into each plug-in library, not into the framework, so that each library exports
// its own.

#include "webmail/WebMailPluginExports.h"

#include "mailstore/RegisterComponent.h"
#include "webmail/RegisterMailService.h"

namespace {

// "Properties" of a web-mail service entry.
constexpr DWORD kWebMailProperties = 1;

[[maybe_unused]] const bool g_buildSelected = (SelectWebMailBuild(ThisWebMailPlugin().build), true);

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    const WebMailPluginService& service = ThisWebMailPlugin();
    return PluginGetClassObject(service.clsid, service.make, clsid, iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return PluginCanUnloadNow();
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    const WebMailPluginService& s = ThisWebMailPlugin();
    return RegisterMailService(s.clsid, s.iid, s.serviceKeyName, s.description, s.progId, s.progId,
                               kWebMailProperties, s.siteHost);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    const WebMailPluginService& s = ThisWebMailPlugin();
    return UnregisterComponent(s.clsid, s.iid, s.progId, s.progId);
}

} // extern "C"
