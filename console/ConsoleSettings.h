#pragma once
// Small settings the tray reads: numeric flags and the mail program the user chose.

#include "platform/wintypes.h"

#include <string>

namespace qv::console {

// A REG_DWORD of HKEY_LOCAL_MACHINE subkey, 0 when the key or value is missing or not a
// REG_DWORD.
DWORD ReadDwordFlag(const char* subkey, const char* valueName);

struct MailProgram {
    std::string program;
    std::string arguments;
};

// The program the tray starts: the chosen program's subkey of Services\Applications (its
// default value names it), or, when none is chosen, the command line of Services\Applications
// itself. False when "arguments" or "program" cannot be read or the program is empty.
bool GetMailProgram(MailProgram* program);

// The folder of a program path, the working folder it starts in: without a trailing separator
// except for a root ("/", "C:\"); empty when the path names no folder.
std::string WorkingFolderOf(const std::string& programPath);

} // namespace qv::console
