#pragma once
// MailStore as an in-process component library: the exports CoCreateInstance and regsvr call.
// MailStore stays loaded for the life of the process (the host and every component link it),
// so it has no unload query.

#include "platform/com/Com.h"

extern "C" {

// *object := null; CLASS_E_CLASSNOTAVAILABLE for any class but CLSID_Database; else the class
// factory's answer to riid (IUnknown or IClassFactory).
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
// Registers the Database component ("Quorvex.Database.1", "Quorvex.Database", the product-key
// entry) with InprocServer32 naming this library's file; the first failure's HRESULT.
__attribute__((visibility("default"))) HRESULT DllRegisterServer();
// Removes every key DllRegisterServer writes.
__attribute__((visibility("default"))) HRESULT DllUnregisterServer();
}
