#pragma once
// Finding and loading the library that serves a class: the default value of
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 names it; it is loaded once per path and stays
// loaded for the life of the process (objects made by it may be alive anywhere).

#include "platform/com/Com.h"

namespace qv::com::detail {

// The DllGetClassObject of the library registered for clsid. S_OK; REGDB_E_CLASSNOTREG when
// the key, its value or the library is missing or the library does not load (the loader's
// message goes to standard error); CO_E_ERRORINDLL when the library lacks the export.
HRESULT FindClassObjectEntry(REFCLSID clsid, PFN_DllGetClassObject* entry);

// Loads the library at path (RTLD_NOW | RTLD_LOCAL) once and keeps it; null with *error set
// when it does not load.
void* LoadServerLibrary(const std::string& path, std::string* error);

} // namespace qv::com::detail
