#pragma once
// The host's log lines: every line of the host goes to the shared log through the service
// object under the source name "Quorvex Main".

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

struct IUtility;

namespace qv::host {

inline constexpr const char* kLogSource = "Quorvex Main";

// One line at level (1 Verbose ... 4 Error) through utility; when there is no service object
// the line goes to standard error, the only place left to tell.
void HostLogText(IUtility* utility, int level, const std::string& text);
void HostLog(IUtility* utility, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void HostLogV(IUtility* utility, int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

// The characters of text that a log line keeps (CLogFile cuts the rest off).
inline constexpr std::size_t kLogTextChars = 170;
// A message box that nobody can see, as Warning lines: its caption and first line, then each of
// its other lines (empty ones left out); a line longer than a log line keeps goes on in the next
// log lines, broken at a blank, so that the log holds all that the box said.
void LogMessageBox(IUtility* utility, const std::string& caption, const std::string& text);
// The log lines of LogMessageBox.
std::vector<std::string> MessageBoxLogLines(const std::string& caption, const std::string& text);

} // namespace qv::host
