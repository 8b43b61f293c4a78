#pragma once
// The body test of a printing instruction: the message's stored parts (the body files the
// parser wrote) compared with the instruction's body keyword under its body logic.

#include <string>

class CDBConnection;

namespace qv::rules {

class RuleEngineHost;

// The extension of a path's file name with its dot, upper-cased (".HTM"); "" without one.
std::string UpperExtension(const std::string& path);

// The file test of one part: the file's contents (for an extension containing "HTM", its text
// without tags) compared with the keyword. A file that cannot be opened or holds nothing to
// compare is logged (Error) and fails.
[[nodiscard]] bool MatchBodyFile(const std::string& path, const char* keyword, unsigned long logic,
                                 const RuleEngineHost& host);

// Logic 1 (always true) succeeds at once: it needs no part at all. Otherwise the parts of every
// header of the message are tried in stored order until one passes the file test; with a body
// keyword only parts whose extension contains "TXT" or "HTM". False when none passes (also for
// a message without parts). The part queries run on connection.
[[nodiscard]] bool MatchBody(long messageID, const char* keyword, unsigned long logic, CDBConnection* connection,
                             const RuleEngineHost& host);

} // namespace qv::rules
