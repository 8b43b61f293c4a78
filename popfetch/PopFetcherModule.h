#pragma once
// The state that the POP3 fetcher library keeps once, for all of its objects.

#include <atomic>

class CNamedLogFile;
struct IUtility;

namespace qv::pop {

// Set by Suspend, Shutdown and CancelOperation; cleared by Resume, Startup,
// PopClientProxyStartup and at the start of every pull. A pull reads it between its steps.
std::atomic<bool>& CancelFlag();

// The host's service object last given to Startup (status texts only); may be null.
void SetHost(IUtility* host);
IUtility* Host();

// The library's log, source "PopFetcher": the POP3 conversation and everything around it.
CNamedLogFile& ModuleLog();

} // namespace qv::pop
