#pragma once
// The class factory of a plug-in library (the POP3 fetcher, the local POP3 server, the web-mail
// fetchers), and the module object count behind its DllCanUnloadNow.
//
// Each library keeps its own count: every factory and every plug-in object adds one while it
// lives (derive the plug-in object from qv::plugin::ModuleObject). The count is hidden inside the
// library that compiles this in, so two plug-ins loaded in one process never share it.
//
// A library's exports are a few lines over these helpers:
//
//     extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
//     { return PluginGetClassObject(CLSID_Mine, &CreateMine, clsid, iid, out); }
//     extern "C" HRESULT DllCanUnloadNow() { return PluginCanUnloadNow(); }

#include "platform/com/Com.h"

#include <atomic>

namespace qv::plugin {

// The number of live factories and plug-in objects of this library.
long ModuleObjectCount();

// Counts its owner in the module object count for as long as it lives.
class ModuleObject {
public:
    ModuleObject();
    ~ModuleObject();
    ModuleObject(const ModuleObject&);
    ModuleObject& operator=(const ModuleObject&) = default;
};

} // namespace qv::plugin

// Makes the library's plug-in object with a reference count of 1; null when it cannot.
using PluginObjectMaker = IUnknown* (*)();

class PluginClassFactory final : public IClassFactory {
public:
    explicit PluginClassFactory(PluginObjectMaker make);

    // IUnknown and IClassFactory; E_NOINTERFACE otherwise.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // At 0 the factory deletes itself.
    ULONG Release() override;
    // *object := null; an outer object fails with CLASS_E_NOAGGREGATION; E_OUTOFMEMORY when the
    // plug-in object cannot be made; else the answer of its QueryInterface for iid.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    // TRUE: AddRef, FALSE: Release. S_OK.
    HRESULT LockServer(BOOL lock) override;

private:
    ~PluginClassFactory() = default;

    std::atomic<ULONG> m_refs{1};
    PluginObjectMaker m_make;
    qv::plugin::ModuleObject m_counted;
};

// DllGetClassObject of a library whose one class is ownClass: *out := null; another class fails
// with CLASS_E_CLASSNOTAVAILABLE (and makes no factory); E_OUTOFMEMORY when no factory can be
// made; else the answer of the factory's QueryInterface for iid.
HRESULT PluginGetClassObject(REFCLSID ownClass, PluginObjectMaker make, REFCLSID clsid, REFIID iid, void** out);
// DllCanUnloadNow: S_OK when the module object count is 0, else S_FALSE.
HRESULT PluginCanUnloadNow();
