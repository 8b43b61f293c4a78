#pragma once
// The test of one printing instruction against one message, in three steps; the first that
// fails ends it (each step logs its outcome, Verbose):
//   1. sender, when the instruction has a sender text S: ignoring case and runs of white space,
//      the sender's display name contains S, or S contains the display name, or the From
//      address contains S;
//   2. subject, when it has a subject keyword: the subject under the subject logic;
//   3. body, always: MatchBody with the body keyword and logic.

#include "printing/ruleengine/RuleView.h"

class CDBConnection;
class CRegPublication;

namespace qv::rules {

class RuleEngineHost;

[[nodiscard]] bool SenderMatches(const char* sender, const RuleViewRow& row, const RuleEngineHost& host);

// partsConnection serves the part queries of the body test.
[[nodiscard]] bool InstructionMatches(const CRegPublication& instruction, long messageID, const RuleViewRow& row,
                                      CDBConnection* partsConnection, const RuleEngineHost& host);

} // namespace qv::rules
