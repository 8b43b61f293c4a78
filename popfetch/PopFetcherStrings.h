#pragma once
// The POP3 fetcher's own status texts (its string table), shown through IUtility::SetStatus.

#include "platform/wintypes.h"

namespace qv::pop {

enum PopFetcherString : UINT {
    kStringLoggingOn = 133,  // "Logging onto POP3 server"
    kStringCancelling = 134, // "Cancelling..."
    kStringGetting = 135,    // "Getting message %u of %u."
    kStringLoggingOff = 136, // "Logging off."
};

// Registers the table as the string table of the module that holds this code (once).
void RegisterPopFetcherStrings();

} // namespace qv::pop
