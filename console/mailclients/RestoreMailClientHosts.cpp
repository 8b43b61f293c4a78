#include "console/mailclients/RestoreMailClientHosts.h"

#include "console/mailclients/CEudoraClient.h"
#include "console/mailclients/CInternetMailClient.h"
#include "console/mailclients/CNetscapeClients.h"
#include "console/mailclients/COutlookClients.h"
#include "console/mailclients/MailRegistry.h"

#include <memory>
#include <vector>

namespace qv::console {

namespace {

// Hands every saved user of client's image with a "POP Host" to its RestorePopHost.
void RestoreUsers(CMailClient& client)
{
    const std::string usersKey = UsersImageKey(client.GetName());
    std::vector<std::string> userKeys;
    try {
        userKeys = ReadSubkeyNamesReported(HKEY_LOCAL_MACHINE, usersKey);
    } catch (const CRegistryException& error) {
        ReportUnlessNotFound(error); // a program that was never saved has no Users key
        return;
    }
    for (const std::string& userKey : userKeys) {
        try {
            const std::string popHost = ReadRegString(HKEY_LOCAL_MACHINE, usersKey + "\\" + userKey, "POP Host", kMailFieldSize);
            (void)client.RestorePopHost(popHost.c_str(), userKey.c_str());
        } catch (const CRegistryException& error) {
            ReportUnlessNotFound(error);
        }
    }
}

} // namespace

void RestoreMailClientHosts()
{
    // One adapter of each kind, constructed but not detected. The second Communicator adapter
    // shares the first one's image, so it is not walked again.
    std::unique_ptr<CMailClient> clients[] = {
        std::make_unique<CNetscapeClient>(),     std::make_unique<CInternetMailClient>(),
        std::make_unique<CEudoraClient>(),       std::make_unique<COutlookExpressClient>(),
        std::make_unique<COutlookClient>(),      std::make_unique<COutlook98Client>(),
        std::make_unique<CCommunicatorClient>(),
    };
    for (auto& client : clients)
        RestoreUsers(*client);
}

} // namespace qv::console
