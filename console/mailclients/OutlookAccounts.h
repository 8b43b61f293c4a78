#pragma once
// Reading one account of Microsoft's account managers (HKEY_CURRENT_USER): "POP3 User Name",
// "POP3 Server" and "SMTP Display Name".

#include "console/mailclients/CMailUserRecord.h"

#include <string>

namespace qv::console {

// Fills the account name and POP server of record from accountKey; a missing or unreadable
// value of the two throws CRegistryException. A missing "SMTP Display Name" leaves the sender
// name empty (other failures of it are reported).
void ReadAccountValues(const std::string& accountKey, CMailUserRecord& record);

// The "SMTP Display Name" of accountKey; empty when it cannot be read (reported unless missing).
std::string ReadDisplayName(const std::string& accountKey);

} // namespace qv::console
