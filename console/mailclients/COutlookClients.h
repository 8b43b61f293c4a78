#pragma once
// The adapters for Microsoft's account managers (HKEY_CURRENT_USER): COutlookClient (users are
// the messaging profiles), COutlook98Client (users are the OMI account manager's accounts) and
// COutlookExpressClient (users are the Internet account manager's mail accounts). Reads only.

#include "console/mailclients/CMailClient.h"

#include <string>

namespace qv::console {

// What Outlook and Outlook 98 share: locating the account manager under Software\Microsoft\Office
// and finding OUTLOOK.EXE.
class COfficeOutlookClient : public CMailClient {
public:
    bool Detect() override;
    bool FindProgram() override;
    bool ApplyChoice() override { return true; }
    bool RestorePopHost(const char*, const char*) override { return true; }

    const std::string& GetAccountManagerKey() const { return m_accountManagerKey; }
    const std::string& GetAccountsKey() const { return m_accountsKey; }

protected:
    // managerName: "Internet Account Manager" or "OMI Account Manager".
    explicit COfficeOutlookClient(const char* managerName);
    // Sets the account-manager and accounts keys from the greatest Office version.
    virtual bool LocateAccountManager();

    std::string m_accountsKey;
    std::string m_accountManagerKey;

private:
    const char* m_managerName;
};

class COutlookClient : public COfficeOutlookClient {
public:
    COutlookClient();

    bool LoadUsers() override;
    // "Default Mail Account" of the account-manager key; failures (even not found) reported.
    void GetDefaultProfile(std::string& profile) override;
    // /profile "<chosen user's profile key>", or empty without a chosen user.
    void UpdateArguments() override;

    const std::string& GetProfilesKey() const { return m_profilesKey; }

protected:
    bool LocateAccountManager() override;

private:
    // Fills record from the first subkey of the profile naming an account; false when none.
    bool ReadProfileAccount(const std::string& profileKey, CMailUserRecord& record);

    std::string m_profilesKey;
};

class COutlook98Client : public COfficeOutlookClient {
public:
    COutlook98Client();

    bool LoadUsers() override;
};

class COutlookExpressClient : public CMailClient {
public:
    COutlookExpressClient();

    bool Detect() override;
    bool FindProgram() override;
    bool ApplyChoice() override { return true; }
    bool LoadUsers() override;
    bool RestorePopHost(const char*, const char*) override { return true; }
    // The default mail account's "Account Name"; failures (even not found) reported.
    void GetDefaultProfile(std::string& profile) override;

private:
    // The accounts-key path of the last account named accountName; empty when none.
    std::string FindAccountKey(const std::string& accountName) const;

    std::string m_accountsKey;
};

} // namespace qv::console
