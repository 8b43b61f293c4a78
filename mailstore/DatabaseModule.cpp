#include "mailstore/DatabaseModule.h"

#include "interfaces/Guids.h"
#include "mailstore/CDatabaseClassFactory.h"
#include "mailstore/CDatabaseComponent.h"
#include "mailstore/RegisterComponent.h"

#include <new>

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_Database)
        return CLASS_E_CLASSNOTAVAILABLE;
    CDatabaseClassFactory* factory = new (std::nothrow) CDatabaseClassFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

HRESULT DllRegisterServer()
{
    return RegisterComponent(GetComponentModule(), CLSID_Database, IID_IDatabase, CDatabaseComponent::kDescription,
                             CDatabaseComponent::kVersionIndependentProgID, CDatabaseComponent::kProgID, TRUE);
}

HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_Database, IID_IDatabase, CDatabaseComponent::kVersionIndependentProgID,
                               CDatabaseComponent::kProgID);
}
