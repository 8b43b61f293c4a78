// CoInitialize, class objects and instance creation.

#include "platform/com/ClassObjectTable.h"
#include "platform/com/InprocServer.h"

namespace {

thread_local int t_initCount = 0;

using qv::com::detail::ClassObjectTable;

// Creates the instance from a registered class object: through its IClassFactory, or, for an
// object that is no factory (a service object registered as its own class object), the object
// itself.
HRESULT CreateFromRegistered(IUnknown* registered, IUnknown* outer, REFIID riid, void** object)
{
    IClassFactory* factory = nullptr;
    if (SUCCEEDED(registered->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
        factory) {
        HRESULT hr = factory->CreateInstance(outer, riid, object);
        factory->Release();
        return hr;
    }
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return registered->QueryInterface(riid, object);
}

HRESULT GetFromLibrary(REFCLSID clsid, DWORD context, REFIID riid, void** object)
{
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    PFN_DllGetClassObject entry = nullptr;
    HRESULT hr = qv::com::detail::FindClassObjectEntry(clsid, &entry);
    if (FAILED(hr))
        return hr;
    return entry(clsid, riid, object);
}

} // namespace

HRESULT CoInitialize(void*)
{
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_initCount > 0)
        --t_initCount;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (IUnknown* registered = ClassObjectTable::Instance().Find(clsid, context)) {
        HRESULT hr = registered->QueryInterface(riid, object);
        registered->Release();
        return hr;
    }
    HRESULT hr = GetFromLibrary(clsid, context, riid, object);
    if (FAILED(hr))
        *object = nullptr;
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    HRESULT hr;
    if (IUnknown* registered = ClassObjectTable::Instance().Find(clsid, context)) {
        hr = CreateFromRegistered(registered, outer, riid, object);
        registered->Release();
    } else {
        IClassFactory* factory = nullptr;
        hr = GetFromLibrary(clsid, context, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(hr) && !factory)
            hr = E_UNEXPECTED; // a DllGetClassObject that claims success without an object
        if (SUCCEEDED(hr)) {
            hr = factory->CreateInstance(outer, riid, object);
            factory->Release();
        }
    }
    if (FAILED(hr))
        *object = nullptr;
    return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie)
{
    if (!classObject || !cookie)
        return E_INVALIDARG;
    *cookie = ClassObjectTable::Instance().Register(clsid, classObject, context, flags);
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    return ClassObjectTable::Instance().Revoke(cookie) ? S_OK : CO_E_OBJNOTREG;
}
