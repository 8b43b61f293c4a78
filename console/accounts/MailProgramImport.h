#pragma once
// The set-up wizard's import of the POP3 accounts that the user's mail programs know.

#include "platform/wintypes.h"

namespace qv::console {

class CMailAppList;
class CServiceMap;

// Every user of every listed program that has a POP server and an account name becomes a new
// enabled account of the store's POP3 service (with the password the adapter holds), unless
// POP3 already holds that server and account name (ignoring case). The store is saved after each
// account added. Returns the number added; 0 without a POP3 service. *saveError gets the first
// error of those saves (ERROR_SUCCESS when every one was stored).
int ImportPopAccounts(const CMailAppList& programs, CServiceMap* store, LONG* saveError);

} // namespace qv::console
