#include "console/mailclients/CNetscapeClients.h"

#include "console/ConsoleStrings.h"
#include "console/mailclients/MailFiles.h"
#include "console/mailclients/MailRegistry.h"
#include "console/mailclients/NetscapePreferences.h"
#include "console/mailclients/NetscapeVersions.h"
#include "console/mailclients/ProfileArguments.h"

namespace qv::console {

namespace {

constexpr const char* kNavigatorKey = "SOFTWARE\\Netscape\\Netscape Navigator";
constexpr const char* kUsersKey = "SOFTWARE\\Netscape\\Netscape Navigator\\Users";

} // namespace

CCommunicatorClient::CCommunicatorClient()
{
    SetName(LoadConsoleString(kStrNetscapeCommunicator).c_str());
}

bool CCommunicatorClient::Detect()
{
    bool programFound = false;
    try {
        if (!VersionTest() || !(programFound = FindProgram()))
            return false;
        ClearUsers();
        (void)LoadUsers();
        return GetUserCount() > 0;
    } catch (const CRegistryException& error) {
        if (IsNotFound(error))
            return false;
        ReportRegistryError(error);
        // Listed even when its users could not be read, but only once its program is known.
        return programFound;
    }
}

bool CCommunicatorClient::VersionTest()
{
    return WalkVersionKey(kNavigatorKey, IsCommunicator40Version, false, true);
}

HKEY CCommunicatorClient::UsersRoot() const
{
    return HKEY_LOCAL_MACHINE;
}

const char* CCommunicatorClient::UsersKey() const
{
    return kUsersKey;
}

std::string CCommunicatorClient::PreferencesFile(const std::string& profileKey) const
{
    const std::string root = ReadRegString(HKEY_LOCAL_MACHINE, std::string(kUsersKey) + "\\" + profileKey, "DirRoot");
    return JoinMailPath(root, "prefs.js");
}

void CCommunicatorClient::SetFromPreference(const char* name, const PreferenceSetter& apply)
{
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        if (const auto value = LookUpPreference(PreferencesFile(user.ProfileKey()), name))
            apply(user, *value);
    }
}

bool CCommunicatorClient::LoadUsers()
{
    for (const std::string& name : ReadSubkeyNamesReported(UsersRoot(), UsersKey()))
        AddUser(CMailUserRecord()).Set(CMailUserRecord::kProfileKey, name);

    const std::string programName = GetName();
    SetFromPreference("mail.identity.username",
                      [](CMailUserRecord& user, const std::string& value) { user.Set(CMailUserRecord::kSenderName, value); });
    SetFromPreference("network.hosts.pop_server", [&](CMailUserRecord& user, const std::string& value) {
        user.Set(CMailUserRecord::kPopServer, value);
        ReadPopHost(user, programName.c_str());
    });
    SetFromPreference("mail.pop_name",
                      [](CMailUserRecord& user, const std::string& value) { user.Set(CMailUserRecord::kAccountName, value); });
    return true;
}

void CCommunicatorClient::UpdateArguments()
{
    SetArguments(ProfileArguments("-P\"", GetChosenUser(), "\" -mail", " -mail"));
}

} // namespace qv::console
