#include "console/mailclients/COutlookClients.h"

#include "console/mailclients/MailFiles.h"
#include "console/mailclients/MailRegistry.h"
#include "console/mailclients/OutlookAccounts.h"

#include <map>

namespace qv::console {

namespace {

constexpr const char* kExpressName = "Outlook Express";
constexpr const char* kManagerKey = "Software\\Microsoft\\Internet Account Manager";
constexpr const char* kExpressAppPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msimn.exe";

} // namespace

COutlookExpressClient::COutlookExpressClient()
    : m_accountsKey(std::string(kManagerKey) + "\\Accounts")
{
    SetName(kExpressName);
}

bool COutlookExpressClient::Detect()
{
    return DetectUsers();
}

bool COutlookExpressClient::FindProgram()
{
    const std::string program = ReadRegString(HKEY_LOCAL_MACHINE, kExpressAppPath, "", kMailFieldSize);
    if (!MailFileExists(program))
        return false;
    SetProgram(program);
    SetArguments("");
    return true;
}

std::string COutlookExpressClient::FindAccountKey(const std::string& accountName) const
{
    std::string found;
    try {
        for (const std::string& subkey : ReadSubkeyNames(HKEY_CURRENT_USER, m_accountsKey)) {
            const std::string key = m_accountsKey + "\\" + subkey;
            if (ReadRegString(HKEY_CURRENT_USER, key, "Account Name") == accountName)
                found = key;
        }
    } catch (const CRegistryException&) {
        // The search ends at its first failure with what it found so far.
    }
    return found;
}

bool COutlookExpressClient::LoadUsers()
{
    // 1. Every account with an "Account Name" becomes a user of that profile key.
    try {
        for (const std::string& subkey : ReadSubkeyNames(HKEY_CURRENT_USER, m_accountsKey))
            AddUser(CMailUserRecord())
                .Set(CMailUserRecord::kProfileKey, ReadRegString(HKEY_CURRENT_USER, m_accountsKey + "\\" + subkey, "Account Name"));
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
    }

    // 2. The account key of each user: the last account of that name (none: no key).
    std::map<std::string, std::string> accountKeys;
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        const std::string& name = GetUser(index)->ProfileKey();
        if (!accountKeys.count(name))
            accountKeys[name] = FindAccountKey(name);
    }
    const auto accountKey = [&accountKeys](const CMailUserRecord& user) -> const std::string& {
        const std::string& key = accountKeys[user.ProfileKey()];
        if (key.empty())
            throw CRegistryException(ERROR_FILE_NOT_FOUND, "No account named " + user.ProfileKey());
        return key;
    };

    // 3. Drop the users without a POP3 account.
    DropUsersWithout([&](const CMailUserRecord& user) {
        (void)ReadRegString(HKEY_CURRENT_USER, accountKey(user), "POP3 User Name");
    });

    // 4. The account values; a failure of the first two ends LoadUsers (Detect handles it).
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        user.Set(CMailUserRecord::kAccountName, ReadRegString(HKEY_CURRENT_USER, accountKey(user), "POP3 User Name"));
    }
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        user.Set(CMailUserRecord::kPopServer, ReadRegString(HKEY_CURRENT_USER, accountKey(user), "POP3 Server"));
        ReadPopHost(user, kExpressName);
    }
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        user.Set(CMailUserRecord::kSenderName, ReadDisplayName(accountKey(user)));
    }
    return true;
}

void COutlookExpressClient::GetDefaultProfile(std::string& profile)
{
    try {
        const std::string account = ReadRegString(HKEY_CURRENT_USER, kManagerKey, "Default Mail Account");
        profile = Cut(ReadRegString(HKEY_CURRENT_USER, std::string(kManagerKey) + "\\Accounts\\" + account, "Account Name"));
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
    }
}

} // namespace qv::console
