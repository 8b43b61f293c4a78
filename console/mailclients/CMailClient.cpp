#include "console/mailclients/CMailClient.h"

#include "console/ConsoleStrings.h"
#include "console/mailclients/MailRegistry.h"

#include <algorithm>

namespace qv::console {

CMailClient::CMailClient()
    : m_localPopHost(Cut(LoadConsoleString(kStrLocalPopHost)))
{
}

CMailClient::~CMailClient() = default;

void CMailClient::GetDefaultProfile(std::string&) {}

void CMailClient::UpdateArguments() {}

void CMailClient::SetName(const char* name)
{
    if (name)
        m_name = Cut(name);
}

CMailUserRecord* CMailClient::GetUser(std::size_t index) const
{
    return index < m_users.size() ? m_users[index].get() : nullptr;
}

CMailUserRecord* CMailClient::FindUser(const char* profileKey) const
{
    if (!profileKey)
        return nullptr;
    for (auto it = m_users.rbegin(); it != m_users.rend(); ++it)
        if ((*it)->ProfileKey() == profileKey)
            return it->get();
    return nullptr;
}

void CMailClient::SelectUser(const char* profileKey)
{
    m_chosenUser = FindUser(profileKey);
}

void CMailClient::SetChosenUser(CMailUserRecord* user)
{
    const bool ours = std::any_of(m_users.begin(), m_users.end(),
                                  [user](const auto& record) { return record.get() == user; });
    m_chosenUser = ours ? user : nullptr;
}

void CMailClient::ReadPopHost(CMailUserRecord& user, const char* programName)
{
    if (user.PopServer() != m_localPopHost || !programName)
        return;
    // The program already points at the local host: the server it was pointed away from is the
    // one saved in the image. A profile key that is no single key name has no saved server.
    if (!IsUsableProfileKey(user.ProfileKey()))
        return;
    try {
        user.Set(CMailUserRecord::kPopServer,
                 ReadRegString(HKEY_LOCAL_MACHINE, UserImageKey(programName, user.ProfileKey()), "POP Host"));
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
    }
}

CMailUserRecord& CMailClient::AddUser(const CMailUserRecord& user)
{
    m_users.push_back(std::make_unique<CMailUserRecord>(user));
    return *m_users.back();
}

void CMailClient::RemoveUser(std::size_t index)
{
    if (index >= m_users.size())
        return;
    if (m_users[index].get() == m_chosenUser)
        m_chosenUser = nullptr;
    m_users.erase(m_users.begin() + static_cast<std::ptrdiff_t>(index));
}

void CMailClient::ClearUsers()
{
    m_chosenUser = nullptr;
    m_users.clear();
}

void CMailClient::DropUsersWithout(const std::function<void(const CMailUserRecord&)>& check)
{
    // The users before a removed one have been checked already: the check goes on at the same
    // place, so each failure is reported once.
    for (std::size_t index = 0; index < m_users.size();) {
        try {
            check(*m_users[index]);
            ++index;
        } catch (const CRegistryException& error) {
            if (IsNotFound(error)) {
                RemoveUser(index);
                continue;
            }
            ReportRegistryError(error);
            ++index;
        }
    }
}

bool CMailClient::DetectUsers(const std::function<bool()>& extraCheck)
{
    try {
        if (!FindProgram())
            return false;
        if (extraCheck && !extraCheck())
            return false;
        ClearUsers();
        (void)LoadUsers(); // its result is not what counts: the users are
        return !m_users.empty();
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
        return false;
    }
}

std::string CMailClient::Cut(const std::string& text)
{
    return text.size() > kMailFieldMaxLength ? text.substr(0, kMailFieldMaxLength) : text;
}

} // namespace qv::console
