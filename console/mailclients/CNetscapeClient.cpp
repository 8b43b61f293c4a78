#include "console/mailclients/CNetscapeClients.h"

#include "console/ConsoleStrings.h"
#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"
#include "console/mailclients/MailRegistry.h"
#include "console/mailclients/NetscapeVersions.h"

namespace qv::console {

namespace {

// Navigator 3's settings of one Windows user: HKEY_USERS\<profile key>\<this>.
std::string NavigatorKey(const std::string& profileKey)
{
    return profileKey + "\\Software\\Netscape\\Netscape Navigator";
}

} // namespace

CNetscapeClient::CNetscapeClient()
{
    SetName(LoadConsoleString(kStrNetscapeMail).c_str());
}

bool CNetscapeClient::VersionTest()
{
    static const char* const kKeys[] = {
        "SOFTWARE\\Netscape\\Netscape Personal Edition Gold",
        "SOFTWARE\\Netscape\\Netscape Navigator Gold",
        "SOFTWARE\\Netscape\\Netscape Navigator",
    };
    for (const char* key : kKeys)
        if (WalkVersionKey(key, IsNavigator3Version, true, false))
            return true;
    return false;
}

bool CNetscapeClient::LoadUsers()
{
    const std::string programName = GetName();
    for (const std::string& name : ReadSubkeyNamesReported(HKEY_USERS, ""))
        AddUser(CMailUserRecord()).Set(CMailUserRecord::kProfileKey, name);

    DropUsersWithout([](const CMailUserRecord& user) {
        RegistryKey mail;
        RegOpenKeyChecked(HKEY_USERS, (NavigatorKey(user.ProfileKey()) + "\\Mail").c_str(), KEY_READ, mail.Out());
    });

    // Failures here end LoadUsers; Detect handles them.
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        user.Set(CMailUserRecord::kSenderName, ReadRegString(HKEY_USERS, NavigatorKey(user.ProfileKey()) + "\\User", "User_Name"));
    }
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        user.Set(CMailUserRecord::kPopServer, ReadRegString(HKEY_USERS, NavigatorKey(user.ProfileKey()) + "\\Services", "POP_Server"));
        ReadPopHost(user, programName.c_str());
    }
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        user.Set(CMailUserRecord::kAccountName, ReadRegString(HKEY_USERS, NavigatorKey(user.ProfileKey()) + "\\Mail", "POP Name"));
    }
    return true;
}

} // namespace qv::console
