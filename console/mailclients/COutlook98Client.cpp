#include "console/mailclients/COutlookClients.h"

#include "console/mailclients/MailRegistry.h"
#include "console/mailclients/OutlookAccounts.h"

namespace qv::console {

namespace {

constexpr const char* kOutlook98Name = "Microsoft Outlook 98";

} // namespace

COutlook98Client::COutlook98Client()
    : COfficeOutlookClient("OMI Account Manager")
{
    SetName(kOutlook98Name);
}

bool COutlook98Client::LoadUsers()
{
    if (m_accountsKey.empty())
        return false;
    std::vector<std::string> accounts;
    try {
        accounts = ReadSubkeyNamesReported(HKEY_CURRENT_USER, m_accountsKey);
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
        return false;
    }
    for (const std::string& account : accounts) {
        CMailUserRecord record;
        try {
            ReadAccountValues(m_accountsKey + "\\" + account, record);
        } catch (const CRegistryException& error) {
            ReportUnlessNotFound(error);
            continue;
        }
        // Accounts are known by their display name (empty when they have none).
        record.Set(CMailUserRecord::kProfileKey, record.SenderName());
        ReadPopHost(record, kOutlook98Name);
        AddUser(record);
    }
    return true;
}

} // namespace qv::console
