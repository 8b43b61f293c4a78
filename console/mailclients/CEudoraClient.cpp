#include "console/mailclients/CEudoraClient.h"

#include "console/mailclients/MailFiles.h"
#include "console/mailclients/MailRegistry.h"

#include <vector>

namespace qv::console {

namespace {

constexpr const char* kEudoraAppPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Eudora.exe";
constexpr const char* kEudoraName = "Qualcomm Eudora";

// The pieces of text between "@" characters, empty pieces skipped.
std::vector<std::string> SplitAtSigns(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t at = text.find('@', start);
        if (at == std::string::npos)
            at = text.size();
        if (at > start)
            pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}

} // namespace

CEudoraClient::CEudoraClient()
{
    SetName(kEudoraName);
    try {
        const std::string folder = ReadRegString(HKEY_LOCAL_MACHINE, kEudoraAppPath, "Path", kMailFieldSize);
        m_settingsPath = Cut(JoinMailPath(folder, "Eudora.ini"));
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
    }
}

bool CEudoraClient::Detect()
{
    return DetectUsers([this] { return SettingsFileExists(); });
}

bool CEudoraClient::FindProgram()
{
    const std::string program = ReadRegString(HKEY_LOCAL_MACHINE, kEudoraAppPath, "", kMailFieldSize);
    if (!MailFileExists(program))
        return false;
    SetProgram(program);
    SetArguments("");
    return true;
}

bool CEudoraClient::SettingsFileExists()
{
    return MailFileExists(m_settingsPath);
}

void CEudoraClient::ReadPersonality(const std::string& profileKey, const std::string& section)
{
    const PrivateProfile settings(m_settingsPath);
    CMailUserRecord record;
    record.Set(CMailUserRecord::kProfileKey, profileKey);

    const std::vector<std::string> account =
        SplitAtSigns(settings.GetString(section, "POPAccount", "", kMailFieldMaxLength));
    if (account.size() > 1) {
        std::string server = account[1];
        const std::string depot = settings.GetString(section, "PopDepot", "", kMailFieldMaxLength);
        if (!depot.empty())
            server = depot;
        record.Set(CMailUserRecord::kPopServer, server);
        ReadPopHost(record, kEudoraName);
    }
    if (!account.empty())
        record.Set(CMailUserRecord::kAccountName, account[0]);
    record.Set(CMailUserRecord::kSenderName, settings.GetString(section, "RealName", "", kMailFieldMaxLength));

    const bool usesPop = settings.GetString(section, "UsesPOP", "", kMailFieldMaxLength) != "0";
    if (usesPop && !record.PopServer().empty() && !record.AccountName().empty())
        AddUser(record);
}

bool CEudoraClient::LoadUsers()
{
    ReadPersonality("<Dominant>", "Settings");
    const std::vector<std::string> entries = PrivateProfile(m_settingsPath).GetSection("Personalities");
    for (const std::string& entry : entries) {
        // An entry names its personality after its first "-"; one without a "-" names none.
        const std::size_t dash = entry.find('-');
        if (dash == std::string::npos)
            continue;
        const std::string profileKey = entry.substr(dash + 1);
        ReadPersonality(profileKey, "Persona-" + profileKey);
    }
    return !entries.empty();
}

} // namespace qv::console
