#pragma once
// The host's service object as the console knows it for the life of its component: kept
// without a reference from Startup to Shutdown (the host outlives both), null otherwise. The
// transaction thread reads it (SetStatus), the UI thread sets it.

#include "platform/wintypes.h"

#include <string>

struct IUtility;

namespace qv::console {

// Log source names: the console's own lines, and its registry errors.
inline constexpr const char* kLogSource = "SetupConsole";
inline constexpr const char* kRegistryLogSource = "Startup";

IUtility* Host();
void SetHost(IUtility* host);

// One line of the host's log (levels: 1 Verbose, 2 Event, 3 Warning, 4 Error). Before Startup
// and after Shutdown the line goes to standard error, so nothing the console says is lost.
void LogLine(int level, const std::string& text, const char* source = kLogSource);

} // namespace qv::console
