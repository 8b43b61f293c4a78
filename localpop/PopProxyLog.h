#pragma once
// The local POP3 server's log: the shared log under the source name "Pop Proxy", and the forms
// in which what a client sent reaches it. What a client sends is cut and cleaned before it is
// logged, and no credential is logged: PASS shows its command word and "********", AUTH, APOP and
// unknown commands only their command word.

#include "localpop/Pop3CommandLine.h"

#include <string>
#include <string_view>

class CNamedLogFile;

namespace qv::popdepot {

inline constexpr const char* kLogSource = "Pop Proxy";
// The most of a client's text that one log line shows.
inline constexpr std::size_t kMaxLoggedText = 120;

// The module's log writer (one for the whole library).
CNamedLogFile& PopProxyLog();

// text cut to kMaxLoggedText bytes, each control byte shown as "?".
std::string CleanForLog(std::string_view text);

// The command line as the log shows it (without "Client: ").
std::string ClientLineForLog(const Pop3CommandLine& command);

} // namespace qv::popdepot
