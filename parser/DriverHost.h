#pragma once
// The Message Driver's link to the host: the IUtility handed to Startup (one per process, kept
// without a reference and forgotten at Shutdown), through which log lines (source "Msg Parse")
// and status texts go; and the library's string table. Without a host nothing is logged and no
// status is shown.

#include "platform/wintypes.h"

#include <string>

struct IUtility;

namespace qv::mime {

inline constexpr const char* kLogSource = "Msg Parse";

// String table ids.
inline constexpr UINT kStringParsing = 100;   // "Parsing message %u of %u."
inline constexpr UINT kStringCombining = 101; // "Combining partial messages..."

// Sets the host (null forgets it) and routes the parser's own log lines to it.
void SetDriverHost(IUtility* host);
IUtility* DriverHost();

// One log line (levels of ParserLog.h); an empty text is never logged.
void DriverLog(int level, const char* text);
void DriverLog(int level, const std::string& text);
void DriverStatus(const std::string& text);

// A text of the library's string table ("" when it has none with that id).
std::string DriverString(UINT id);

} // namespace qv::mime
