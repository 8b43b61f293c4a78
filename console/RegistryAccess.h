#pragma once
// The console's registry access layer: the checked primitives, which throw CRegistryException
// for every failure of the registry (the key a function opened is closed first), and the stored
// forms the pages use:
//   plain string        REG_SZ, the text and its terminator;
//   complemented string REG_BINARY, one byte per character, every bit inverted, no terminator,
//                       at most kMaxComplementedLength characters (passwords; it only keeps them
//                       from being read at a glance);
//   flag                REG_BINARY of one byte, 1 or 0 (any non-zero byte reads as true).
// Roots are the predefined keys or open keys; subkeys are paths relative to them.

#include "console/CRegistryException.h"
#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

namespace qv::console {

// The product key and the keys of it the console's pages share (HKEY_LOCAL_MACHINE).
inline constexpr const char* kProductKey = qv::kProductKeyPath;
inline constexpr const char* kServicesKey = "Software\\Zantor\\Quorvex\\Services";
inline constexpr const char* kApplicationsKey = "Software\\Zantor\\Quorvex\\Services\\Applications";
inline constexpr const char* kSocketHookKey = "Software\\Zantor\\Quorvex\\Services\\SocketHook";

// The codes the layer itself gives (never 2, which callers read as "no value").
inline constexpr LONG kErrorInvalidData = 13;  // a value of the wrong type or shape

} // namespace qv::console

// The longest text written as a complemented string.
inline constexpr DWORD kMaxComplementedLength = 256;

// Context: "Error Opening Key <subkey>".
void RegOpenKeyChecked(HKEY root, const char* subkey, REGSAM access, HKEY* key);
// Creates or opens the key (no class, non-volatile). Context: "Error Creating Key <subkey>".
void RegCreateKeyChecked(HKEY root, const char* subkey, HKEY* key, REGSAM access);
// The subkey name at index; nameLength in: the buffer's size, out: the name's length. Also the
// end of the list throws (code 259). Context: "Error enumerating key <name> at index <index>".
void RegEnumKeyChecked(HKEY key, DWORD index, char* name, DWORD* nameLength);
// Also a missing value (2) and a buffer that is too small (234) throw. A string that fills the
// buffer without its terminator counts as too small. Context: "Error querying value <name>".
void RegQueryValueChecked(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size);
// Context: "Error setting value <name> to <text>." with the text only for REG_SZ and
// REG_EXPAND_SZ.
void RegSetValueChecked(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD size);

// True when the key opens for reading.
bool RegKeyExists(HKEY root, const char* subkey);

// Reads a string value into buffer (size bytes, terminator included). REG_EXPAND_SZ is
// expanded (%NAME% from the environment). With decode, a REG_BINARY value is read as a
// complemented string; without it, a REG_BINARY value throws, and so does any other type.
void RegReadString(HKEY root, const char* subkey, const char* valueName, char* buffer, DWORD size, bool decode);
// Creates the key (all access) and writes text as a plain string, or with encode as a
// complemented string (cut to kMaxComplementedLength characters).
void RegWriteString(HKEY root, const char* subkey, const char* valueName, const char* text, bool encode);
// Creates the key (all access) and writes a flag.
void RegWriteBool(HKEY root, const char* subkey, const char* valueName, bool value);
// Reads a flag's byte; a missing key or value, a value of another type or of more than one byte
// throw.
void RegReadBool(HKEY root, const char* subkey, const char* valueName, BYTE* value);

// Copies every value (names up to 259 characters, data up to 2048 bytes) and every subkey of
// source into target. 0; 1010 when a subkey cannot be opened or created; another enumeration
// failure's code.
LONG RegCopyTree(HKEY source, HKEY target);

// Writes the complement of each of text's characters into out (capacity bytes at most), without
// a terminator; returns the count written.
DWORD ComplementBytes(const char* text, BYTE* out, DWORD capacity);
// Writes the complement of each byte and a terminating NUL into out (count + 1 bytes).
void UncomplementBytes(const BYTE* bytes, DWORD count, char* out);
