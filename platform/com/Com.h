#pragma once
// In-process component activation: GUIDs, IUnknown, IClassFactory and the Co* functions.
//
// A component or plug-in is a shared library that exports DllGetClassObject (and usually
// DllRegisterServer / DllUnregisterServer / DllCanUnloadNow). CoCreateInstance finds the
// library through the registry store, HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 (default
// value: the library's path), loads it once and asks it for the class object. Class objects
// registered in the process with CoRegisterClassObject are consulted first.

#include "platform/wintypes.h"

#include <compare>
#include <cstring>
#include <string>

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

extern const IID IID_IUnknown;      // {00000000-0000-0000-C000-000000000046}
extern const IID IID_IClassFactory; // {00000001-0000-0000-C000-000000000046}

// Class contexts and registration flags (only in-process activation exists).
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER;
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

// Counted per thread: S_OK for a thread's first call, S_FALSE for the further ones. Activation
// works without it too (there are no apartments here); libraries stay loaded after the last
// CoUninitialize.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// The class object of clsid, asked for riid. A class object registered in the process with a
// matching context comes first; then the library of InprocServer32 (CLSCTX_INPROC_SERVER only).
// REGDB_E_CLASSNOTREG when the key, its value or the library is missing or does not load;
// CO_E_ERRORINDLL when the library does not export DllGetClassObject; otherwise the result of
// the library's DllGetClassObject. *object is null on failure.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** object);
// The class object's IClassFactory::CreateInstance(outer, riid), then the factory's Release.
// A registered class object that is no IClassFactory is itself the instance (asked for riid;
// CLASS_E_NOAGGREGATION with an outer object): so a service object registered as its own class
// object is what every creation of its class gives.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);
// Registers classObject (AddRef'd until revoked) for clsid; *cookie identifies the registration.
// REGCLS_MULTIPLEUSE serves every creation; REGCLS_SINGLEUSE serves one and is then hidden
// (it stays registered until revoked). The newest registration of a class wins.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie);
// Releases the registration; CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD cookie);

// Activation results beyond those of wintypes.h.
// The library named by InprocServer32 loads but does not export DllGetClassObject.
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
// CLSIDFromProgID: no such ProgID, or its CLSID value is not a GUID text.
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex, 38 characters plus terminator).
// size counts characters of text, including the terminator; returns the characters written
// (with the terminator) or 0 when the buffer is too small.
int StringFromGUID2(REFGUID guid, char* text, int size);
// Accepts the braced form in any case; E_INVALIDARG (and *guid untouched) otherwise.
HRESULT CLSIDFromString(const char* text, CLSID* guid);
inline HRESULT IIDFromString(const char* text, IID* guid) { return CLSIDFromString(text, guid); }
// Looks a ProgID up under HKEY_CLASSES_ROOT\<progId>\CLSID (following CurVer when the
// version-independent ProgID has no CLSID of its own).
HRESULT CLSIDFromProgID(const char* progId, CLSID* guid);

// Exported by every component library (extern "C", looked up by name).
using PFN_DllGetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
using PFN_DllRegisterServer = HRESULT (*)();
using PFN_DllUnregisterServer = HRESULT (*)();
using PFN_DllCanUnloadNow = HRESULT (*)();

namespace qv::com {

// The braced text of a GUID.
std::string ToString(REFGUID guid);
// Parses the braced (or bare 36-character) form; false when malformed.
bool FromString(const std::string& text, GUID* guid);

// The path of the shared library (or program) that contains the given address; empty when
// unknown. A component uses it with one of its own functions to register its own path.
std::string ModulePathOf(const void* addressInModule);

} // namespace qv::com

// Declares a GUID constant from its parts, e.g.
// QV_DEFINE_GUID(CLSID_X, 0x12345678, 0x1234, 0x1234, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0);
#define QV_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name{l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
