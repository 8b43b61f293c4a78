#pragma once
// File and process helpers of the web upgrade. Results are Win32 error numbers (ERROR_SUCCESS
// when it worked) unless said otherwise.

#include "platform/wintypes.h"

#include <cstdint>
#include <string>

namespace qv::upgrade {

// Replaces to with a copy of from: the copy is written beside to, synced and renamed over it, so
// to is never seen half-written and a file that a process has loaded keeps its old contents for
// that process. The copy keeps from's permission bits.
[[nodiscard]] DWORD CopyFileReplacing(const std::string& from, const std::string& to);
// rename(2) with a Win32 error number.
[[nodiscard]] DWORD RenameFile(const std::string& from, const std::string& to);
// Deletes a file; a missing file is no error.
[[nodiscard]] DWORD DeleteFileIfAny(const std::string& path);
bool FileExists(const std::string& path);

// The bytes free for an unprivileged writer on the file system of folder; false when unknown.
bool FreeBytes(const std::string& folder, std::uint64_t* bytes);

// The current local time as a FILETIME (100-ns intervals since 1601-01-01).
std::uint64_t LocalFileTimeNow();
inline constexpr std::uint64_t kFileTimeHour = 36'000'000'000ull;

// Whether this process has a library of that path loaded (a new file put there would not be the
// code a load of that path runs).
bool IsLibraryLoaded(const std::string& path);

// What an ELF file of this machine's kind is: a shared library (no program interpreter), a
// program (an executable, or a position-independent one with an interpreter), or neither (no
// ELF file, or one for another machine).
enum class ElfKind { None, Library, Program };
ElfKind ReadElfKind(const std::string& path);
// A shared library's file name: "X.so" or "X.so.1".
bool IsLibraryName(const std::string& name);

// Starts the program at path with no arguments, in the background (its end is collected by a
// thread of its own). False with the last error set when it cannot start.
bool StartProgram(const std::string& path);

// The name of a work file beside path: its folder + "/." + its name + suffix.
std::string BesidePath(const std::string& path, const std::string& suffix);
// The part of a URL after its last "/" (and before a "?" or "#" after it).
std::string LastPathPart(const std::string& url);
// The URL of a file's detached signature: the URL with ".sig" appended to its path.
std::string SignatureUrl(const std::string& url);
// A URL as it may be logged: a user name and password in it are left out.
std::string UrlForLog(const std::string& url);

} // namespace qv::upgrade
