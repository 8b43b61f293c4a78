// The exports of the MimeReader library: the class object of the Message Driver,
// self-registration and the second driver entry drvrTranslateMessage. The parse entries
// ParseMessage and SetParserOptions (ParseMessage.h) are exported from the parser itself.

#include "interfaces/Guids.h"
#include "mailstore/RegisterComponent.h"
#include "parser/MessageDriver.h"
#include "parser/ParseLoop.h"
#include "popfetch/PluginClassFactory.h"

#include <new>

class CDBConnection;

namespace {

IUnknown* MakeMessageDriver()
{
    return static_cast<IMessageDriver*>(new (std::nothrow) MessageDriver());
}

constexpr const char* kDescription = "Quorvex Message Driver";
constexpr const char* kProgId = "Quorvex.MessageDriver.1";
constexpr const char* kIndependentProgId = "Quorvex.MessageDriver";

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    return PluginGetClassObject(CLSID_MessageDriver, &MakeMessageDriver, clsid, iid, out);
}

// The class registration with its entry under the product key.
__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return RegisterComponent(GetComponentModule(), CLSID_MessageDriver, IID_IMessageDriver, kDescription,
                             kIndependentProgId, kProgId, TRUE);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_MessageDriver, IID_IMessageDriver, kIndependentProgId, kProgId);
}

// The driver's step on the caller's connection, without status texts or run flag; parse
// failures go to standard output. The number of messages stored. Nothing in the system calls
// it.
__attribute__((visibility("default"))) unsigned int drvrTranslateMessage(CDBConnection* connection)
{
    qv::mime::RunControl control;
    control.interactive = false;
    control.errorsToStdout = true;
    return qv::mime::RunMessageDriver(connection, control);
}

} // extern "C"
