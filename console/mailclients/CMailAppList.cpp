#include "console/mailclients/CMailAppList.h"

#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"
#include "console/mailclients/CEudoraClient.h"
#include "console/mailclients/CInternetMailClient.h"
#include "console/mailclients/CNetscapeClients.h"
#include "console/mailclients/COutlookClients.h"
#include "console/mailclients/MailRegistry.h"

namespace qv::console {

namespace {

void CreateImageKey(const std::string& subkey)
{
    RegistryKey key;
    RegCreateKeyChecked(HKEY_LOCAL_MACHINE, subkey.c_str(), key.Out(), KEY_WRITE);
}

void WriteImageString(const std::string& subkey, const char* valueName, const std::string& text, bool encode = false)
{
    RegWriteString(HKEY_LOCAL_MACHINE, subkey.c_str(), valueName, text.c_str(), encode);
}

} // namespace

CMailAppList::CMailAppList()
{
    try {
        CreateImageKey(kApplicationsKey);
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
    }
}

CMailAppList::~CMailAppList()
{
    m_chosen = nullptr;
    while (!m_clients.empty())
        m_clients.pop_back();
}

void CMailAppList::CreateClients()
{
    std::unique_ptr<CMailClient> candidates[] = {
        std::make_unique<CNetscapeClient>(),      std::make_unique<CInternetMailClient>(),
        std::make_unique<CEudoraClient>(),        std::make_unique<COutlookExpressClient>(),
        std::make_unique<COutlookClient>(),       std::make_unique<COutlook98Client>(),
        std::make_unique<CCommunicatorClient>(),  std::make_unique<CCommunicatorServersClient>(),
    };
    for (auto& candidate : candidates)
        if (candidate->Detect())
            AddClient(std::move(candidate));
}

void CMailAppList::AddClient(std::unique_ptr<CMailClient> client)
{
    if (client)
        m_clients.push_back(std::move(client));
}

bool CMailAppList::LoadChoice()
{
    std::string chosenName;
    try {
        chosenName = ReadRegString(HKEY_LOCAL_MACHINE, kApplicationsKey, "", kMailFieldSize);
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
    }
    m_chosen = FindByName(chosenName.c_str());
    if (!m_chosen && !m_clients.empty())
        m_chosen = m_clients.front().get();

    for (const auto& client : m_clients) {
        std::string profile;
        try {
            profile = ReadRegString(HKEY_LOCAL_MACHINE, ProgramImageKey(client->GetName()), "User Profile");
        } catch (const CRegistryException&) {
            client->GetDefaultProfile(profile);
        }
        client->SelectUser(profile.c_str());
        if (!client->GetChosenUser())
            client->SetChosenUser(client->GetUser(0));
    }
    return true;
}

void CMailAppList::LoadPasswords()
{
    for (const auto& client : m_clients) {
        for (std::size_t index = 0; index < client->GetUserCount(); ++index) {
            CMailUserRecord* user = client->GetUser(index);
            if (!IsUsableProfileKey(user->ProfileKey()))
                continue;
            try {
                std::string password(kMailFieldSize, '\0');
                RegReadString(HKEY_LOCAL_MACHINE, UserImageKey(client->GetName(), user->ProfileKey()).c_str(),
                              "Password", password.data(), kMailFieldSize, true);
                user->Set(CMailUserRecord::kPassword, password.c_str());
            } catch (const CRegistryException& error) {
                ReportUnlessNotFound(error);
            }
        }
    }
}

void CMailAppList::ResetNames()
{
    m_cursor = 0;
}

bool CMailAppList::NextName(std::string* name)
{
    if (!name)
        return false;
    if (m_cursor >= m_clients.size()) {
        name->clear();
        return false;
    }
    *name = m_clients[m_cursor++]->GetName();
    return true;
}

CMailClient* CMailAppList::GetAt(std::size_t index) const
{
    return index < m_clients.size() ? m_clients[index].get() : nullptr;
}

CMailClient* CMailAppList::FindByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (auto it = m_clients.rbegin(); it != m_clients.rend(); ++it)
        if ((*it)->GetName() == name)
            return it->get();
    return nullptr;
}

void CMailAppList::SelectProgram(const char* name)
{
    m_chosen = FindByName(name);
}

void CMailAppList::UpdateArguments()
{
    for (const auto& client : m_clients)
        client->UpdateArguments();
}

bool CMailAppList::SavePrograms(std::string* why)
{
    try {
        for (const auto& client : m_clients) {
            const std::string programKey = ProgramImageKey(client->GetName());
            CreateImageKey(programKey);
            WriteImageString(programKey, "program", client->GetProgram());
            WriteImageString(programKey, "arguments", client->GetArguments());
            CreateImageKey(UsersImageKey(client->GetName()));
        }
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
        if (why)
            *why = error.GetText();
        return false;
    }
    return true;
}

bool CMailAppList::Save(std::string* why)
{
    CMailClient* program = GetChosen();
    if (!program)
        return true;
    const std::string& name = program->GetName();
    const std::string programKey = ProgramImageKey(name);
    const CMailUserRecord* user = program->GetChosenUser();
    // A chosen user whose profile key cannot be one subkey name keeps no per-user values.
    const bool userKeyUsable = user && IsUsableProfileKey(user->ProfileKey());
    try {
        WriteImageString(kApplicationsKey, "", name);
        if (user)
            WriteImageString(programKey, "User Profile", user->ProfileKey());
        for (std::size_t index = 0; index < program->GetUserCount(); ++index) {
            const std::string& profileKey = program->GetUser(index)->ProfileKey();
            if (IsUsableProfileKey(profileKey))
                CreateImageKey(UserImageKey(name, profileKey));
        }
        if (userKeyUsable)
            WriteImageString(UserImageKey(name, user->ProfileKey()), "POP Host", user->PopServer());
        if (user)
            WriteImageString(programKey, "User Name", user->SenderName());
        if (userKeyUsable)
            WriteImageString(UserImageKey(name, user->ProfileKey()), "Password", user->Password(), true);
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
        if (why)
            *why = error.GetText();
        return false;
    }
    return true;
}

} // namespace qv::console
