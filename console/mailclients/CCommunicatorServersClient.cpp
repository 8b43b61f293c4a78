#include "console/mailclients/CNetscapeClients.h"

#include "console/mailclients/MailRegistry.h"
#include "console/mailclients/NetscapeVersions.h"

namespace qv::console {

namespace {

constexpr const char* kNavigatorKey = "SOFTWARE\\Netscape\\Netscape Navigator";
constexpr const char* kBiffUsersKey = "SOFTWARE\\Netscape\\Netscape Navigator\\biff\\Users";
// Where a profile's pop state lies within its folder; the preferences file is beside "mail".
constexpr const char* kPopStateFile = "mail/popstate.dat";

} // namespace

CCommunicatorServersClient::CCommunicatorServersClient() = default;

bool CCommunicatorServersClient::Detect()
{
    return CNetscapeBase::Detect();
}

bool CCommunicatorServersClient::VersionTest()
{
    return WalkVersionKey(kNavigatorKey, IsCommunicator45Version, false, true);
}

HKEY CCommunicatorServersClient::UsersRoot() const
{
    return HKEY_CURRENT_USER;
}

const char* CCommunicatorServersClient::UsersKey() const
{
    return kBiffUsersKey;
}

std::string CCommunicatorServersClient::PreferencesFile(const std::string& profileKey) const
{
    const std::string profile = std::string(kBiffUsersKey) + "\\" + profileKey;
    const std::string server = ReadRegString(HKEY_CURRENT_USER, profile, "defaultServer");
    // The default server's popstatePath ".../mail/popstate.dat": the preferences file is
    // ".../prefs.js".
    std::string path = ReadRegString(HKEY_CURRENT_USER, profile + "\\servers\\" + server, "popstatePath");
    const std::size_t popState = path.find(kPopStateFile);
    if (popState == std::string::npos)
        return {};
    path.replace(popState, std::string::npos, "prefs.js");
    return path;
}

} // namespace qv::console
