#pragma once
// CServiceMap: the console's account store, an image of HKEY_LOCAL_MACHINE
// "Software\Zantor\Quorvex\Services\Servers": one CServiceEntry per service key, in key order.
// Each account is stored by CAccountRecord in its own layout under
// Servers\<service>\<server>, value <account name>; the service keys' own values ("Class",
// "Interface", "Properties", "URL") are only read. A save rewrites every service's server keys
// from the store and stamps Servers "LastMod" (REG_BINARY, the time of the save as a FILETIME).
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
    // Writes the store: ERROR_SUCCESS, or the first registry error met (each one is reported).
    // A service whose server keys cannot all be deleted is not rewritten.
    LONG Save() const;
    // Some account differs from what was loaded.
    bool HasChanges() const;
    // Every account's current server name and record become the loaded ones.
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
    void LoadServices(HKEY servers);
    void LoadService(HKEY servers, const char* name);
    static void LoadAccounts(HKEY service, CServiceEntry* entry);
    static LONG SaveService(HKEY servers, const CServiceEntry& service);

    std::vector<CServiceEntry> m_services;
    int m_pop3 = -1;
};

} // namespace qv::console
