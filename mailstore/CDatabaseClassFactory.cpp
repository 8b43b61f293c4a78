#include "mailstore/CDatabaseClassFactory.h"

#include "mailstore/CDatabaseComponent.h"

#include <new>

HRESULT CDatabaseClassFactory::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CDatabaseClassFactory::AddRef()
{
    return ++m_refs;
}

ULONG CDatabaseClassFactory::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CDatabaseClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    CDatabaseComponent* component = new (std::nothrow) CDatabaseComponent;
    if (!component)
        return E_OUTOFMEMORY;
    const HRESULT hr = component->QueryInterface(riid, object);
    component->Release();
    return hr;
}

HRESULT CDatabaseClassFactory::LockServer(BOOL lock)
{
    if (lock)
        AddRef();
    else
        Release();
    return S_OK;
}
