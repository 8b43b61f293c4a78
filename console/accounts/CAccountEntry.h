#pragma once
// CAccountEntry: one mail account of the account store, as loaded from Services\Servers and as
// the user has changed it since. The record holds the password: it is a secret, never logged or
// shown in clear.
//
// An entry is stored (it is in the registry where it was loaded from or last saved) or new; an
// entry made by the account dialog replaces what is stored whole (its failure status and count
// start again), while other changes (the enabled flag) are made to the stored record in place,
// so that what the relay and the connection test wrote there meanwhile stays.

#include "mailstore/CAccountRecord.h"

#include <string>

namespace qv::console {

class CAccountEntry {
public:
    CAccountEntry() = default;
    // A new account made by a dialog (failure status and count 0), not yet stored.
    CAccountEntry(const std::string& server, const char* account, const char* password, bool enabled);

    // Changed when it is new or replaced, its server name differs from the loaded one (ignoring
    // case) or its record differs from the loaded record.
    bool IsChanged() const;
    // The current server name and record are what is stored.
    void Commit();
    // The relay switched the account off after its failed checks, and it is still off.
    bool IsSwitchedOff() const { return !record.IsEnabled() && record.IsFailed(); }

    std::string serverName;
    std::string loadedServerName;
    CAccountRecord record;
    CAccountRecord loadedRecord;
    bool stored = false;   // loadedServerName / loadedRecord name where it is in the registry
    bool replaced = false; // made by a dialog: written whole
};

// The dialogs' working copy: an account and the name of the service it belongs to.
struct AccountCopy {
    CAccountEntry entry;
    std::string serviceName;
};

} // namespace qv::console
