#pragma once
// CAccountEntry: one mail account of the account store, as loaded from Services\Servers and as
// the user has changed it since. The record holds the password: it is a secret, never logged or
// shown in clear.

#include "mailstore/CAccountRecord.h"

#include <string>

namespace qv::console {

class CAccountEntry {
public:
    CAccountEntry() = default;
    // A new account (failure status and count 0), loaded as itself.
    CAccountEntry(const std::string& server, const char* account, const char* password, bool enabled);

    // Changed when the server name differs from the loaded one (ignoring case) or the record
    // differs from the loaded record.
    bool IsChanged() const;
    // The current server name and record become the loaded ones.
    void Commit();

    std::string serverName;
    std::string loadedServerName;
    CAccountRecord record;
    CAccountRecord loadedRecord;
};

// The dialogs' working copy: an account and the name of the service it belongs to.
struct AccountCopy {
    CAccountEntry entry;
    std::string serviceName;
};

} // namespace qv::console
