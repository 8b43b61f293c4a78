// What the three Netscape adapters share: the program from App Paths\Netscape.exe and the walk
// of a version key.

#include "console/mailclients/CNetscapeClients.h"

#include "console/mailclients/MailFiles.h"
#include "console/mailclients/MailRegistry.h"
#include "console/mailclients/NetscapeVersions.h"

namespace qv::console {

namespace {

constexpr const char* kNetscapeAppPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe";

} // namespace

bool CNetscapeBase::Detect()
{
    try {
        if (!VersionTest() || !FindProgram())
            return false;
        ClearUsers();
        (void)LoadUsers();
        return GetUserCount() > 0;
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
        return false;
    }
}

bool CNetscapeBase::FindProgram()
{
    std::string path = ReadRegString(HKEY_LOCAL_MACHINE, kNetscapeAppPath, "", kMailFieldSize);
    if (!path.empty() && path.front() == '"') {
        path.erase(0, 1);
        if (!path.empty() && path.back() == '"')
            path.pop_back();
    }
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    if (!MailFileExists(path))
        return false;
    SetProgram(path);
    SetArguments("-mail");
    return true;
}

bool WalkVersionKey(const char* key, bool (*matches)(const std::string&), bool stopAtMatch, bool throwOnOpen)
{
    std::vector<std::string> names;
    try {
        names = ReadSubkeyNamesReported(HKEY_LOCAL_MACHINE, key);
    } catch (const CRegistryException& error) {
        if (throwOnOpen)
            throw;
        ReportUnlessNotFound(error);
        return false;
    }
    bool seen = false;
    for (const std::string& name : names) {
        if (matches(name)) {
            seen = true;
            if (stopAtMatch)
                break;
        }
    }
    return seen;
}

} // namespace qv::console
