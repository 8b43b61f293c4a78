#pragma once
// The test of one printing instruction against one message, in three steps; the first that
// fails ends it (each step logs its outcome, Verbose):
//   1. sender, when the instruction has a sender text S: ignoring case and runs of white space,
//      the sender's display name contains S, or S holds the display name as whole words (a name
//      of at least kMinDisplayNameChars characters, blanks around it not counted, with white
//      space or a punctuation mark of any script, or the end of S, on either side; "@", ".",
//      "-", "+", "_" and "'" join the pieces of an address or a name and end no word), or the
//      From address contains S. Without the whole words and the least length, a sender named
//      "e", "bill" or "example" would match an instruction for "billing@example.com". A shorter
//      name ("田中") still counts by the first rule, for an S that is the name or a part of it;
//   2. subject, when it has a subject keyword: the subject under the subject logic;
//   3. body, always: the body test (MatchBody.h) with the body keyword and logic.

#include "printing/ruleengine/RuleView.h"

#include <cstddef>
#include <string>

class CRegPublication;

namespace qv::rules {

class MessageBody;
class RuleEngineHost;

// The shortest display name that S holding it counts for (test 1).
inline constexpr std::size_t kMinDisplayNameChars = 3;

// What the test reads of a printing instruction.
struct Instruction {
    std::string name; // as the user named it
    bool active = false;
    std::string sender;
    std::string subjectKeyword;
    unsigned long subjectLogic = 0;
    std::string bodyKeyword;
    unsigned long bodyLogic = 0;

    static Instruction From(const CRegPublication& stored);
};

[[nodiscard]] bool SenderMatches(const char* sender, const RuleViewRow& row, const RuleEngineHost& host);

// body holds the message's body tests; bodyKeyword is the instruction's among them.
[[nodiscard]] bool InstructionMatches(const Instruction& instruction, const RuleViewRow& row, MessageBody& body,
                                      std::size_t bodyKeyword, const RuleEngineHost& host);

} // namespace qv::rules
