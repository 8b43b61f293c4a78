#pragma once
// The host's log lines: every line of the host goes to the shared log through the service
// object under the source name "Quorvex Main".

#include <cstdarg>
#include <string>

struct IUtility;

namespace qv::host {

inline constexpr const char* kLogSource = "Quorvex Main";

// One line at level (1 Verbose ... 4 Error) through utility; when there is no service object
// the line goes to standard error, the only place left to tell.
void HostLogText(IUtility* utility, int level, const std::string& text);
void HostLog(IUtility* utility, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void HostLogV(IUtility* utility, int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

} // namespace qv::host
