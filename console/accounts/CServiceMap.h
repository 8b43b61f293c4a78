#pragma once
// CServiceMap: the console's account store, an image of HKEY_LOCAL_MACHINE
// "Software\Zantor\Quorvex\Services\Servers": one CServiceEntry per service key, in key order.
// Each account is stored by CAccountRecord in its own layout under
// Servers\<service>\<server>, value <account name>; the service keys' own values ("Class",
// "Interface", "Properties", "URL") are only read. A save writes only what changed since the
// store was loaded or last saved, in place, and stamps Servers "LastMod" (REG_BINARY, the time of
// the save as a FILETIME): what others write meanwhile (the relay disabling an account after
// failures, the connection test resetting them) stays unless the user changed that account.
//
// Registry failures are reported through ReportRegistryError (not found silently) and leave the
// store usable.

#include "console/accounts/CServiceEntry.h"

#include <string>
#include <vector>

namespace qv::console {

inline constexpr const char* kServersKey = "Software\\Zantor\\Quorvex\\Services\\Servers";
inline constexpr const char* kPop3ServiceName = "POP3";

class CServiceMap {
public:
    // An empty store; also creates Services\Applications when it is missing.
    CServiceMap();

    // Empties the store and reads Services\Servers. A missing key leaves it empty; a value that
    // does not read as an account record is left out.
    void Load();
    // Empties the store and loads it again.
    void Reload() { Load(); }
    // Writes what changed: a new or dialog-made account whole; another changed account into
    // the record as it is stored now (the user's changes over the relay's failure fields, which
    // start again at 0 where the user switched the account on),
    // moved to its new server key when that changed; an account taken out of the store is
    // deleted, and its server key with it once empty. ERROR_SUCCESS, or the first registry error
    // met (each one is reported). What was written counts as saved; the rest is tried again by
    // the next Save.
    LONG Save();
    // Some account differs from what is stored, or was taken out of the store.
    bool HasChanges() const;
    // Every account's current server name and record become the stored ones.
    void CommitAll();

    std::vector<CServiceEntry>& Services() { return m_services; }
    const std::vector<CServiceEntry>& Services() const { return m_services; }
    // Position of the service "POP3" (ignoring case), -1 when there is none.
    int Pop3Index() const { return m_pop3; }
    // The service of that name (ignoring case); null when none.
    CServiceEntry* FindService(const std::string& name);

    // Appends the account to the service named (ignoring case); false when there is none.
    bool Append(const std::string& serviceName, const CAccountEntry& account);

private:
    // Where an account value is: service key, server key, value name.
    struct Location {
        std::string service, server, account;
    };

    void LoadServices(HKEY servers);
    void LoadService(HKEY servers, const char* name);
    static void LoadAccounts(HKEY service, CServiceEntry* entry);
    // A stored location that no account holds any more (and none is written to) is deleted.
    bool Held(const Location& location) const;
    bool WrittenTo(const Location& location) const;
    LONG DeleteGone(HKEY servers);
    static LONG WriteAccount(HKEY servers, const std::string& service, CAccountEntry* account);
    static LONG DeleteAccount(HKEY servers, const Location& location);

    std::vector<CServiceEntry> m_services;
    int m_pop3 = -1;
    std::vector<Location> m_stored; // the stored accounts' places, as loaded or last saved
};

} // namespace qv::console
