#include "console/mailclients/COutlookClients.h"

#include "console/RegistryAccess.h"
#include "console/mailclients/MailRegistry.h"
#include "console/mailclients/OutlookAccounts.h"
#include "console/mailclients/ProfileArguments.h"

namespace qv::console {

namespace {

constexpr const char* kOutlookName = "Microsoft Outlook";
constexpr const char* kProfilesNt = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
constexpr const char* kProfiles = "Software\\Microsoft\\Windows Messaging Subsystem\\Profiles";
// The value of a profile's subkey that names the profile's mail account.
constexpr const char* kAccountNameValue = "001e661f";

} // namespace

COutlookClient::COutlookClient()
    : COfficeOutlookClient("Internet Account Manager")
{
    SetName(kOutlookName);
}

bool COutlookClient::LocateAccountManager()
{
    if (RegKeyExists(HKEY_CURRENT_USER, kProfilesNt))
        m_profilesKey = kProfilesNt;
    else if (RegKeyExists(HKEY_CURRENT_USER, kProfiles))
        m_profilesKey = kProfiles;
    else
        return false;
    return COfficeOutlookClient::LocateAccountManager();
}

bool COutlookClient::ReadProfileAccount(const std::string& profileKey, CMailUserRecord& record)
{
    const std::string profilePath = m_profilesKey + "\\" + profileKey;
    std::vector<std::string> subkeys;
    try {
        subkeys = ReadSubkeyNamesReported(HKEY_CURRENT_USER, profilePath);
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
        return false;
    }
    for (const std::string& subkey : subkeys) {
        std::string account;
        try {
            account = ReadRegString(HKEY_CURRENT_USER, profilePath + "\\" + subkey, kAccountNameValue);
        } catch (const CRegistryException& error) {
            ReportUnlessNotFound(error);
            continue;
        }
        // The first subkey naming an account decides, complete or not.
        try {
            ReadAccountValues(m_accountsKey + "\\" + account, record);
            return true;
        } catch (const CRegistryException& error) {
            ReportUnlessNotFound(error);
            return false;
        }
    }
    return false;
}

bool COutlookClient::LoadUsers()
{
    if (m_accountsKey.empty())
        return false;
    std::vector<std::string> profiles;
    try {
        profiles = ReadSubkeyNamesReported(HKEY_CURRENT_USER, m_profilesKey);
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
        return false;
    }
    for (const std::string& profile : profiles) {
        CMailUserRecord record;
        if (!ReadProfileAccount(profile, record))
            continue;
        record.Set(CMailUserRecord::kProfileKey, profile);
        ReadPopHost(record, kOutlookName);
        AddUser(record);
    }
    return true;
}

void COutlookClient::GetDefaultProfile(std::string& profile)
{
    if (GetAccountManagerKey().empty())
        return; // never located: the program was not detected
    try {
        profile = Cut(ReadRegString(HKEY_CURRENT_USER, GetAccountManagerKey(), "Default Mail Account"));
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
    }
}

void COutlookClient::UpdateArguments()
{
    SetArguments(ProfileArguments("/profile \"", GetChosenUser(), "\"", ""));
}

} // namespace qv::console
