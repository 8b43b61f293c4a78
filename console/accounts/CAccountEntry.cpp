#include "console/accounts/CAccountEntry.h"

#include <strings.h>

namespace qv::console {

CAccountEntry::CAccountEntry(const std::string& server, const char* account, const char* password, bool enabled)
    : serverName(server), loadedServerName(server), record(account, password, enabled ? 1 : 0), replaced(true)
{
    loadedRecord = record;
}

bool CAccountEntry::IsChanged() const
{
    return !stored || replaced || strcasecmp(serverName.c_str(), loadedServerName.c_str()) != 0 ||
           record != loadedRecord;
}

void CAccountEntry::Commit()
{
    loadedServerName = serverName;
    loadedRecord = record;
    stored = true;
    replaced = false;
}

} // namespace qv::console
