#include "console/mailclients/OutlookAccounts.h"

#include "console/mailclients/MailRegistry.h"

namespace qv::console {

std::string ReadDisplayName(const std::string& accountKey)
{
    try {
        return ReadRegString(HKEY_CURRENT_USER, accountKey, "SMTP Display Name");
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error);
        return {};
    }
}

void ReadAccountValues(const std::string& accountKey, CMailUserRecord& record)
{
    record.Set(CMailUserRecord::kAccountName, ReadRegString(HKEY_CURRENT_USER, accountKey, "POP3 User Name"));
    record.Set(CMailUserRecord::kPopServer, ReadRegString(HKEY_CURRENT_USER, accountKey, "POP3 Server"));
    record.Set(CMailUserRecord::kSenderName, ReadDisplayName(accountKey));
}

} // namespace qv::console
