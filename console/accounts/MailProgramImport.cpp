#include "console/accounts/MailProgramImport.h"

#include "console/accounts/CServiceMap.h"
#include "console/mailclients/CMailAppList.h"

#include <strings.h>

namespace qv::console {

namespace {

bool Holds(const CServiceEntry& service, const std::string& server, const std::string& account)
{
    for (const CAccountEntry& entry : service.accounts) {
        if (strcasecmp(entry.serverName.c_str(), server.c_str()) == 0 &&
            strcasecmp(entry.record.GetName(), account.c_str()) == 0)
            return true;
    }
    return false;
}

} // namespace

int ImportPopAccounts(const CMailAppList& programs, CServiceMap* store, LONG* saveError)
{
    *saveError = ERROR_SUCCESS;
    const int pop3 = store->Pop3Index();
    if (pop3 < 0)
        return 0;
    int added = 0;
    for (std::size_t p = 0; p < programs.GetCount(); ++p) {
        const CMailClient* program = programs.GetAt(p);
        for (std::size_t u = 0; program && u < program->GetUserCount(); ++u) {
            const CMailUserRecord* user = program->GetUser(u);
            if (!user || user->PopServer().empty() || user->AccountName().empty())
                continue;
            CServiceEntry& service = store->Services()[static_cast<std::size_t>(pop3)];
            if (Holds(service, user->PopServer(), user->AccountName()))
                continue;
            service.accounts.emplace_back(user->PopServer(), user->AccountName().c_str(), user->Password().c_str(), true);
            if (const LONG rc = store->Save(); rc != ERROR_SUCCESS && *saveError == ERROR_SUCCESS)
                *saveError = rc;
            ++added;
        }
    }
    return added;
}

} // namespace qv::console
