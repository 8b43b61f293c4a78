#include "printing/ruleengine/InstructionTest.h"

#include "mailstore/CRegPublication.h"
#include "printing/ruleengine/MatchBody.h"
#include "printing/ruleengine/MatchText.h"
#include "printing/ruleengine/RuleEngineHost.h"

namespace qv::rules {

Instruction Instruction::From(const CRegPublication& stored)
{
    Instruction instruction;
    instruction.active = stored.GetActive();
    instruction.sender = stored.GetSenderCStr();
    instruction.subjectKeyword = stored.GetSubjectKeywordCStr();
    instruction.subjectLogic = stored.GetSubjectLogic();
    instruction.bodyKeyword = stored.GetBodyKeywordCStr();
    instruction.bodyLogic = stored.GetBodyLogic();
    return instruction;
}

bool SenderMatches(const char* sender, const RuleViewRow& row, const RuleEngineHost& host)
{
    const char* name = row.senderName.c_str();
    return MatchText(name, sender, kLogicContainsNoCase, host) || MatchText(sender, name, kLogicContainsNoCase, host) ||
           MatchText(row.senderAddress.c_str(), sender, kLogicContainsNoCase, host);
}

bool InstructionMatches(const Instruction& instruction, const RuleViewRow& row, MessageBody& body,
                        std::size_t bodyKeyword, const RuleEngineHost& host)
{
    if (!instruction.sender.empty()) {
        const bool matches = SenderMatches(instruction.sender.c_str(), row, host);
        host.Log(kLogVerbose, matches ? "Sender matches\n" : "Sender does not match\n");
        if (!matches)
            return false;
    }
    if (!instruction.subjectKeyword.empty()) {
        const bool matches =
            MatchText(row.subject.c_str(), instruction.subjectKeyword.c_str(), instruction.subjectLogic, host);
        host.Log(kLogVerbose, matches ? "Subject matches\n" : "Subject does not match\n");
        if (!matches)
            return false;
    }
    if (!body.MatchBody(bodyKeyword, host)) {
        host.Log(kLogVerbose, "Body does not match\n");
        return false;
    }
    if (!instruction.bodyKeyword.empty())
        host.Log(kLogVerbose, "Body matches\n");
    return true;
}

} // namespace qv::rules
