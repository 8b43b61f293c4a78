#pragma once
// What the PrintWorker module keeps once per loaded module: the run flag, the host's service
// object, and the count of live objects and locks behind DllCanUnloadNow.
//
// The run flag is set when the module loads. CancelOperation, Suspend and Shutdown clear it,
// Resume sets it; the print loop reads it before each message and each part, and every wait for
// a print program reads it once per round. It may be written from any thread.

#include "interfaces/IUtility.h"

#include <string>
#include <string_view>

namespace qv::printworker {

// The user whose messages are printed.
inline constexpr long kPrintUserID = 1;
// The source name of the module's log lines.
inline constexpr char kLogSource[] = "PrintWorker";

bool IsRunning();
void SetRunning(bool running);

// The host's service object (no reference is held); null until Startup and after Shutdown.
void SetUtility(IUtility* utility);
IUtility* GetUtility();

// Log levels of IUtility::Log.
enum LogLevel : int { kLogVerbose = 1, kLogEvent = 2, kLogWarning = 3, kLogError = 4 };

// A line of the shared log through the service object; nothing without one or for an empty text.
void Log(int level, const std::string& text);
// The status line through the service object; nothing without one.
void SetStatus(const std::string& text);

// Text that came with a message, made fit for a log line: control characters become blanks and
// it is cut to at most maxBytes bytes.
std::string CleanForLog(std::string_view text, std::size_t maxBytes = 120);

// Objects and server locks alive in the module.
void LockModule();
void UnlockModule();
long ModuleLockCount();

} // namespace qv::printworker
