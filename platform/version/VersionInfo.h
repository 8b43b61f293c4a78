#pragma once
// The version-resource calls as the system's code makes them (GetFileVersionInfoSize,
// GetFileVersionInfo, VerQueryValue), over the version records of VersionRecord.h: a module's
// record is read from its file, which is never loaded.
//
// The block that GetFileVersionInfoA fills is this layer's own; only VerQueryValueA reads it.
// Sub-blocks VerQueryValueA answers:
//   "\"                                     VS_FIXEDFILEINFO (file and product version)
//   "\VarFileInfo\Translation"              one DWORD pair of WORDs: 0x0409, 1200 (U.S. English,
//                                           Unicode), the only language a record has
//   "\StringFileInfo\<8 hex digits>\<name>" the entry's text with its terminator; any language
//                                           and code page given in the path is accepted
// Names compare without regard to case, as Windows compares them.

#include "platform/version/VersionRecord.h"
#include "platform/wintypes.h"

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BDu;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000u;
constexpr DWORD VOS_UNKNOWN = 0;
constexpr DWORD VFT_APP = 1;
constexpr DWORD VFT_DLL = 2;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;        // VS_FFI_SIGNATURE
    DWORD dwStrucVersion;     // VS_FFI_STRUCVERSION
    DWORD dwFileVersionMS;    // a << 16 | b of the file version a.b.c.d
    DWORD dwFileVersionLS;    // c << 16 | d
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;         // VFT_APP for a program, VFT_DLL for a shared library
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The size of the block for the file's record; 0 with the last error set when it has none (see
// qv::version::ReadVersionRecord for the codes). *handle, when given, is set to 0.
DWORD GetFileVersionInfoSizeA(const char* file, DWORD* handle);
// Fills data (size bytes, at least GetFileVersionInfoSizeA's answer) with the file's block.
// FALSE with the last error set (ERROR_INSUFFICIENT_BUFFER for a block that does not fit).
BOOL GetFileVersionInfoA(const char* file, DWORD handle, DWORD size, void* data);
// Points *buffer into block at the sub-block asked for; *length is its size in bytes (for a text,
// its characters with the terminator). FALSE when the block has no such entry.
BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length);

inline DWORD GetFileVersionInfoSize(const char* f, DWORD* h) { return GetFileVersionInfoSizeA(f, h); }
inline BOOL GetFileVersionInfo(const char* f, DWORD h, DWORD s, void* d) { return GetFileVersionInfoA(f, h, s, d); }
inline BOOL VerQueryValue(const void* b, const char* s, void** buf, UINT* l) { return VerQueryValueA(b, s, buf, l); }
