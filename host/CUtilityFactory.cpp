#include "host/CUtilityFactory.h"

#include "host/CUtility.h"

HRESULT CUtilityFactory::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
        return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
}

ULONG CUtilityFactory::AddRef()
{
    return ++m_refCount;
}

ULONG CUtilityFactory::Release()
{
    ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT CUtilityFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return CUtility::ActivateProcessUtility(riid, object);
}

HRESULT CUtilityFactory::LockServer(BOOL lock)
{
    if (lock)
        AddRef();
    else
        Release();
    return S_OK;
}
