#pragma once
// CServiceEntry: one service key of Services\Servers ("POP3", or a web-mail service) with its
// accounts in the order of the server keys and, within each, of the account values.

#include "console/accounts/CAccountEntry.h"
#include "platform/wintypes.h"

#include <string>
#include <vector>

namespace qv::console {

struct CServiceEntry {
    // The longest "URL" text read, in bytes.
    static constexpr DWORD kMaxUrlBytes = 260;

    std::string name;
    DWORD properties = 0; // "Properties", 0 when missing
    std::string url;      // "URL": a web-mail service's fixed server; empty for POP3
    std::vector<CAccountEntry> accounts;
};

} // namespace qv::console
