#pragma once
// The user's mail program, played by POP3 clients nobody here wrote: Python's poplib (through
// localpop/tests/pop3_clients.py) and curl, logging on to the relay's local POP3 server.

#include <string>
#include <vector>

namespace mainroad {

struct LocalAccount {
    unsigned port = 0;
    std::string user;
    std::string password;
};

// poplib: the number of messages STAT reports; -1 when the session fails.
int PoplibCount(const LocalAccount& account);
// poplib: one session that lists the unique IDs, retrieves every message (the lines poplib
// gives, joined with LF and ending with one) and, when deleteAll, deletes every message, then
// quits. Empty with *why set when a command is refused or the session fails.
std::vector<std::string> PoplibRetrieveAll(const LocalAccount& account, bool deleteAll, std::string* why);
// poplib: one session that deletes the messages of these numbers and quits; false when a command
// is refused or the session fails.
bool PoplibDelete(const LocalAccount& account, const std::vector<int>& numbers);
// Waits until STAT reports count messages (the server reads new messages every few seconds).
bool WaitForCount(const LocalAccount& account, int count, int timeoutSeconds);

// curl: lists the messages, then retrieves each (as curl writes it: CR LF lines). Empty with
// *why set when a transfer fails.
std::vector<std::string> CurlRetrieveAll(const LocalAccount& account, std::string* why);
// curl's exit status for a listing (67: the log-on was refused).
int CurlListStatus(const LocalAccount& account);

} // namespace mainroad
