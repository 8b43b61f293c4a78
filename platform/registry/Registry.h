#pragma once
// The registry store: the settings tree every part of Quorvex reads and writes, with the
// functions, value types and result codes the system's code calls.
//
// The whole tree lives in one text file in the REGEDIT4 ".reg" format (a person can read and
// edit it). Its path is the environment variable QUORVEX_REGISTRY, else
// $XDG_CONFIG_HOME/quorvex/registry.reg (~/.config/... when XDG_CONFIG_HOME is unset).
// Every change re-reads the file under an advisory lock, applies itself, and replaces the file
// atomically, so several processes may write at once without losing anything. Reads use the
// parsed tree kept in memory, read again only when the file has changed.
//
// Key and value names compare without regard to case and keep the case they were created with.
// Subkeys enumerate in case-insensitive name order; values in the order they were created.
// The empty value name (or null) is the key's default value ("@" in the file).
// The four roots are separate trees (HKEY_CLASSES_ROOT is no view of another root's keys).

#include "platform/wintypes.h"

#include <string>

// Predefined roots. RegCloseKey accepts them and leaves them usable.
extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_USERS;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights. A key opened without KEY_SET_VALUE / KEY_CREATE_SUB_KEY refuses changes
// with ERROR_ACCESS_DENIED.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results are Win32 error numbers: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no such key or value),
// ERROR_ACCESS_DENIED (handle lacks the right, or a key with subkeys given to RegDeleteKeyA),
// ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER, ERROR_MORE_DATA (buffer too small; the size
// is set to what is needed), ERROR_NO_MORE_ITEMS (enumeration index past the end),
// ERROR_KEY_DELETED (the handle's key was deleted), ERROR_BADDB (the store file is malformed:
// qv::registry::StoreError() names the file and line; nothing is written to it), ERROR_CANTREAD,
// ERROR_CANTWRITE (the store file or its folder cannot be read or written; StoreError() says why).
// Key and value names with a line break cannot be stored and are refused with
// ERROR_INVALID_PARAMETER; empty names in a key path ("A\\\\B", a trailing "\\") are skipped.

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                     REGSAM access, void* security, PHKEY result, DWORD* disposition);
LONG RegCloseKey(HKEY key);

// Strings are stored as given (size bytes, normally including the terminator); a REG_SZ read
// always returns a terminated string when the buffer has room for it.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataSize);
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
LONG RegDeleteValueA(HKEY key, const char* valueName);

// Deleting needs a key handle opened with KEY_SET_VALUE or KEY_CREATE_SUB_KEY.
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKeyA(HKEY key, const char* subKey);
// Deletes subKey with everything below it; with an empty or null subKey, deletes everything
// below key but keeps key itself. A root itself is never deleted.
LONG RegDeleteTreeA(HKEY key, const char* subKey);

// nameSize: in, the buffer size in characters; out, the name's length without terminator.
// With ERROR_MORE_DATA it is set to the size needed, terminator included (RegEnumValueA's
// valueNameSize likewise). Keys have no class (className comes back empty, classSize 0) and no
// time: lastWriteTime, when given, points to a FILETIME (8 bytes) that is set to zero.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                   char* className, DWORD* classSize, void* lastWriteTime);
LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved,
                   DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved,
                      DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values,
                      DWORD* maxValueNameLen, DWORD* maxValueLen, DWORD* securityDescriptor,
                      void* lastWriteTime);

// Plain names, as the system's code also calls them.
inline LONG RegOpenKeyEx(HKEY k, const char* s, DWORD o, REGSAM a, PHKEY r) { return RegOpenKeyExA(k, s, o, a, r); }
inline LONG RegCreateKeyEx(HKEY k, const char* s, DWORD r0, char* c, DWORD o, REGSAM a, void* sec, PHKEY r, DWORD* d)
{
    return RegCreateKeyExA(k, s, r0, c, o, a, sec, r, d);
}
inline LONG RegQueryValueEx(HKEY k, const char* n, DWORD* r, DWORD* t, BYTE* d, DWORD* s) { return RegQueryValueExA(k, n, r, t, d, s); }
inline LONG RegSetValueEx(HKEY k, const char* n, DWORD r, DWORD t, const BYTE* d, DWORD s) { return RegSetValueExA(k, n, r, t, d, s); }
inline LONG RegDeleteValue(HKEY k, const char* n) { return RegDeleteValueA(k, n); }
inline LONG RegDeleteKey(HKEY k, const char* s) { return RegDeleteKeyA(k, s); }
inline LONG RegDeleteTree(HKEY k, const char* s) { return RegDeleteTreeA(k, s); }
inline LONG RegEnumKeyEx(HKEY k, DWORD i, char* n, DWORD* ns, DWORD* r, char* c, DWORD* cs, void* t)
{
    return RegEnumKeyExA(k, i, n, ns, r, c, cs, t);
}
inline LONG RegEnumValue(HKEY k, DWORD i, char* n, DWORD* ns, DWORD* r, DWORD* t, BYTE* d, DWORD* ds)
{
    return RegEnumValueA(k, i, n, ns, r, t, d, ds);
}

namespace qv::registry {

// The store file in use (QUORVEX_REGISTRY or the default).
std::string StorePath();

// The user's configuration folder, where the store lies by default: $XDG_CONFIG_HOME when it is
// an absolute path (the XDG rules ignore a relative one), else ~/.config.
std::string ConfigFolder();

// The last problem with the store file in this process, e.g.
// "/home/u/.config/quorvex/registry.reg:12: value line outside a key"; empty when none.
std::string StoreError();

// Imports a REGEDIT4 (or "Windows Registry Editor Version 5.00") text into the store in one
// change: keys and values are created or replaced; "[-KEY]" deletes a key tree and
// "name"=- deletes a value. On a syntax error, or a key deeper or with a longer path than
// kImportLimits (RegTextReader.h) allows, nothing is changed, error names the line
// ("line 12: ...") and the result is ERROR_INVALID_PARAMETER; when the store cannot be used,
// error is StoreError().
LONG ImportText(const std::string& text, std::string* error);

// Exports the key (e.g. "HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex") with everything below
// it as REGEDIT4 text, or the whole store when keyPath is empty (the store file's own text).
// A key path may use the short root names HKLM, HKCU, HKCR and HKU; one that starts with no
// root's name gives ERROR_INVALID_PARAMETER, a missing key ERROR_FILE_NOT_FOUND.
LONG ExportText(const std::string& keyPath, std::string* text);

// Opens a key by its full path ("HKEY_LOCAL_MACHINE\\Software\\...").
LONG OpenPath(const std::string& keyPath, REGSAM access, PHKEY result);

} // namespace qv::registry
