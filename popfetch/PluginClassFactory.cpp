#include "popfetch/PluginClassFactory.h"

#include <new>

namespace {

// One per library that compiles this in (internal linkage: no other library binds to it).
std::atomic<long> g_moduleObjects{0};

} // namespace

namespace qv::plugin {

long ModuleObjectCount()
{
    return g_moduleObjects.load();
}

ModuleObject::ModuleObject()
{
    ++g_moduleObjects;
}

ModuleObject::ModuleObject(const ModuleObject&)
{
    ++g_moduleObjects;
}

ModuleObject::~ModuleObject()
{
    --g_moduleObjects;
}

} // namespace qv::plugin

PluginClassFactory::PluginClassFactory(PluginObjectMaker make)
    : m_make(make)
{
}

HRESULT PluginClassFactory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG PluginClassFactory::AddRef()
{
    return ++m_refs;
}

ULONG PluginClassFactory::Release()
{
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT PluginClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    IUnknown* made = m_make ? m_make() : nullptr;
    if (!made)
        return E_OUTOFMEMORY;
    HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}

HRESULT PluginClassFactory::LockServer(BOOL lock)
{
    if (lock)
        AddRef();
    else
        Release();
    return S_OK;
}

HRESULT PluginGetClassObject(REFCLSID ownClass, PluginObjectMaker make, REFCLSID clsid, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!(clsid == ownClass))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) PluginClassFactory(make);
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

HRESULT PluginCanUnloadNow()
{
    return qv::plugin::ModuleObjectCount() == 0 ? S_OK : S_FALSE;
}
