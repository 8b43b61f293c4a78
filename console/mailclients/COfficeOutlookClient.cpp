// What Outlook and Outlook 98 share: the account manager of the greatest Office version, and
// OUTLOOK.EXE as the program.

#include "console/mailclients/COutlookClients.h"

#include "console/mailclients/MailFiles.h"
#include "console/mailclients/MailRegistry.h"
#include "console/mailclients/OutlookAccounts.h"

#include <cstdlib>

namespace qv::console {

namespace {

constexpr const char* kOfficeKey = "Software\\Microsoft\\Office";
constexpr const char* kOutlookAppPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE";

// A subkey name read as a decimal number ("8.0" is 8, "Common" is 0).
long VersionNumber(const std::string& name)
{
    return std::strtol(name.c_str(), nullptr, 10);
}

} // namespace

COfficeOutlookClient::COfficeOutlookClient(const char* managerName)
    : m_managerName(managerName)
{
}

bool COfficeOutlookClient::Detect()
{
    return DetectUsers();
}

bool COfficeOutlookClient::LocateAccountManager()
{
    std::vector<std::string> versions;
    try {
        versions = ReadSubkeyNames(HKEY_CURRENT_USER, kOfficeKey);
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
        m_accountManagerKey.clear();
        return false;
    }
    // The greatest number wins, a later name winning a tie; no subkeys give an empty version.
    std::string version;
    long greatest = 0;
    for (const std::string& name : versions) {
        const long number = VersionNumber(name);
        if (number >= greatest) {
            greatest = number;
            version = name;
        }
    }
    m_accountManagerKey = std::string(kOfficeKey) + "\\" + version + "\\Outlook\\" + m_managerName;
    m_accountsKey = m_accountManagerKey + "\\Accounts";
    return true;
}

bool COfficeOutlookClient::FindProgram()
{
    if (m_accountsKey.empty() && !LocateAccountManager())
        return false;
    const std::string program = ReadRegString(HKEY_LOCAL_MACHINE, kOutlookAppPath, "", kMailFieldSize);
    if (!MailFileExists(program))
        return false;
    SetProgram(program);
    SetArguments("");
    return true;
}

} // namespace qv::console
