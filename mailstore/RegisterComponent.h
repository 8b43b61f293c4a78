#pragma once
// Self-registration of an in-process component: the class and ProgID keys under
// HKEY_CLASSES_ROOT that CoCreateInstance and CLSIDFromProgID look up, and for the components
// the entry under the product key that records the class and interface identifiers.
//
// Static library QuorvexSelfReg, compiled into every component and plug-in and into MailStore.
// Its symbols are hidden: each library that links it has a copy of its own that no other
// library can interpose, so GetComponentModule() and a null module always name the file the
// calling copy lives in.
//
// Keys written for one component (every value REG_SZ; "@" is the key's unnamed value):
//   HKCR CLSID\{clsid}                            @ = description
//   HKCR CLSID\{clsid}\InprocServer32             @ = the component's own file (full path),
//                                                 "ThreadingModel" = "Apartment"
//   HKCR CLSID\{clsid}\ProgID                     @ = progID
//   HKCR CLSID\{clsid}\VersionIndependentProgID   @ = viProgID
//   HKCR viProgID                                 @ = description
//   HKCR viProgID\CLSID                           @ = {clsid}
//   HKCR viProgID\CurVer                          @ = progID
//   HKCR progID                                   @ = description
//   HKCR progID\CLSID                             @ = {clsid}
//   HKLM Software\Zantor\Quorvex\progID           "Class" = {clsid}, "Interface" = {iid}
//                                                 (only when productKey is set)

#include "platform/com/Com.h"

// Length of an identifier text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and its buffer.
inline constexpr int kGuidTextLength = 38;
inline constexpr int kGuidTextSize = kGuidTextLength + 1;

// The module that this copy of the registration code is linked into (what a component's
// DllRegisterServer passes as its module). A module handle here is any address inside the
// module: the loader maps it to the module's file.
HMODULE GetComponentModule();

// Writes the keys above, row by row in the order listed; a row that fails does not stop the
// rows after it. module: the component's module (null: GetComponentModule()). S_OK when every
// row was written, else the HRESULT of the first failure (0x8007xxxx with the registry's error).
// E_INVALIDARG (nothing written) when a ProgID is not one non-empty key name;
// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) (nothing written) when the module's file is unknown.
HRESULT RegisterComponent(HMODULE module, const CLSID& clsid, const IID& iid, const char* description,
                          const char* viProgID, const char* progID, BOOL productKey);

// Deletes, each with everything below it, HKCR CLSID\{clsid}, HKCR viProgID, HKCR progID and
// HKLM Software\Zantor\Quorvex\progID (whether or not it was written). A key that is missing is
// skipped. S_OK, or the HRESULT of the first deletion that failed for another reason (the
// others are still tried). E_INVALIDARG (nothing deleted) when a ProgID is not one non-empty
// key name: an empty one would name the whole product key. iid is not used.
HRESULT UnregisterComponent(const CLSID& clsid, const IID& iid, const char* viProgID, const char* progID);

// The identifier text of guid, at most size bytes with the terminator (callers pass
// kGuidTextSize); a smaller buffer gets the text's beginning. Nothing is written when size < 1.
void GuidToText(const GUID& guid, char* out, int size);

// Deletes parent\name with all its subkeys. ERROR_INVALID_PARAMETER for a null or empty name
// (or one made only of separators): that would name parent itself, which may be a root.
// Otherwise the registry's result (ERROR_FILE_NOT_FOUND when the key is missing).
LONG DeleteKeyTree(HKEY parent, const char* name);

// Creates root\key, or root\key\subkey when subkey is given, and when data is given sets the
// value valueName (null: the unnamed value) to data as REG_SZ. FALSE when the key cannot be
// created or the value cannot be set; the registry's error is then the thread's last error.
BOOL WriteKeyValue(HKEY root, const char* key, const char* subkey, const char* data, const char* valueName);
