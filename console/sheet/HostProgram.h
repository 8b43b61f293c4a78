#pragma once
// The program that loaded the console (the host's executable): its help and its version record
// belong to it, not to the console's library.

#include <string>

namespace qv::console {

// The running program's full path; "" when it cannot be found.
std::string HostProgramPath();
// Its folder (no trailing "/"); "" when unknown.
std::string HostProgramFolder();

} // namespace qv::console
