#include "printing/ruleengine/InstructionTest.h"

#include "mailstore/CRegPublication.h"
#include "printing/ruleengine/MatchBody.h"
#include "printing/ruleengine/MatchText.h"
#include "printing/ruleengine/RuleEngineHost.h"

namespace qv::rules {

bool SenderMatches(const char* sender, const RuleViewRow& row, const RuleEngineHost& host)
{
    const char* name = row.senderName.c_str();
    return MatchText(name, sender, kLogicContainsNoCase, host) || MatchText(sender, name, kLogicContainsNoCase, host) ||
           MatchText(row.senderAddress.c_str(), sender, kLogicContainsNoCase, host);
}

bool InstructionMatches(const CRegPublication& instruction, long messageID, const RuleViewRow& row,
                        CDBConnection* partsConnection, const RuleEngineHost& host)
{
    const char* sender = instruction.GetSenderCStr();
    if (*sender) {
        const bool matches = SenderMatches(sender, row, host);
        host.Log(kLogVerbose, matches ? "Sender matches\n" : "Sender does not match\n");
        if (!matches)
            return false;
    }
    const char* subjectKeyword = instruction.GetSubjectKeywordCStr();
    if (*subjectKeyword) {
        const bool matches = MatchText(row.subject.c_str(), subjectKeyword, instruction.GetSubjectLogic(), host);
        host.Log(kLogVerbose, matches ? "Subject matches\n" : "Subject does not match\n");
        if (!matches)
            return false;
    }
    const char* bodyKeyword = instruction.GetBodyKeywordCStr();
    if (!MatchBody(messageID, bodyKeyword, instruction.GetBodyLogic(), partsConnection, host)) {
        host.Log(kLogVerbose, "Body does not match\n");
        return false;
    }
    if (*bodyKeyword)
        host.Log(kLogVerbose, "Body matches\n");
    return true;
}

} // namespace qv::rules
