#include "console/mailclients/CInternetMailClient.h"

#include "console/ConsoleStrings.h"
#include "console/mailclients/MailFiles.h"
#include "console/mailclients/MailRegistry.h"

namespace qv::console {

namespace {

constexpr const char* kCommandKey = "SOFTWARE\\Clients\\mail\\Internet Mail and News\\shell\\open\\command";

std::string MailKey(const std::string& profileKey)
{
    return profileKey + "\\Software\\Microsoft\\Internet Mail and News\\Mail";
}

} // namespace

CInternetMailClient::CInternetMailClient()
{
    SetName(LoadConsoleString(kStrInternetMail).c_str());
}

bool CInternetMailClient::Detect()
{
    return DetectUsers();
}

bool CInternetMailClient::FindProgram()
{
    const std::string command = ReadRegString(HKEY_LOCAL_MACHINE, kCommandKey, "", kMailFieldSize);
    std::string program = command;
    std::string arguments;
    const std::size_t switches = command.find(" /");
    if (switches != std::string::npos) {
        program = command.substr(0, switches);
        arguments = command.substr(switches + 1);
    }
    if (!MailFileExists(program))
        return false;
    SetProgram(program);
    SetArguments(arguments);
    return true;
}

bool CInternetMailClient::LoadUsers()
{
    const std::string programName = LoadConsoleString(kStrInternetMail);
    for (const std::string& name : ReadSubkeyNamesReported(HKEY_USERS, ""))
        AddUser(CMailUserRecord()).Set(CMailUserRecord::kProfileKey, name);

    DropUsersWithout([](const CMailUserRecord& user) {
        (void)ReadRegString(HKEY_USERS, MailKey(user.ProfileKey()), "Default POP3 Server");
    });

    // Missing values here end the walk: Detect then counts the program as not installed.
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        user.Set(CMailUserRecord::kSenderName, ReadRegString(HKEY_USERS, MailKey(user.ProfileKey()), "Sender Name"));
    }
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        user.Set(CMailUserRecord::kPopServer, ReadRegString(HKEY_USERS, MailKey(user.ProfileKey()), "Default POP3 Server"));
        ReadPopHost(user, programName.c_str());
    }
    for (std::size_t index = 0; index < GetUserCount(); ++index) {
        CMailUserRecord& user = *GetUser(index);
        const std::string accountKey = MailKey(user.ProfileKey()) + "\\POP3\\" + user.PopServer();
        user.Set(CMailUserRecord::kAccountName, ReadRegString(HKEY_USERS, accountKey, "Account"));
    }
    return true;
}

} // namespace qv::console
