#pragma once
// RuleRun: one run of the Rule Engine over the user's parsed messages (state 2).
//
//   - nothing to do when no message is in state 2, or when the print choice is 3 (print none);
//   - a fragment of a message/partial set (one whose set was given up) is never marked: none
//     of it would be printed;
//   - print choice 1 marks every message for printing;
//   - otherwise (2, or 0 when never set) each message is tested against the printing
//     instructions, read afresh from the registry for every message, in their order; the
//     first active instruction that matches marks it (MarkForPrinting, state 3).
//
// Each message chosen is named in an Event line: its sender and subject, and the instruction that
// matched.
//
// The run flag is read before each message. A message whose examination fails with an exception
// is logged and keeps state 2, so it still reaches the user's mail program, unprinted.
//
// Two connections: the first serves the count, the walk and the part queries of the body test;
// the second the ruleview query and the state updates.

#include "platform/wintypes.h"
#include "printing/ruleengine/RuleEngineHost.h"
#include "printing/ruleengine/RuleView.h"

#include <atomic>

class CDBConnection;
class CRegPublication;

namespace qv::rules {

class RuleRun {
public:
    RuleRun(IUtility* utility, const std::atomic<int>& runFlag) : m_host(utility), m_runFlag(runFlag) {}

    // 0; E_OUTOFMEMORY when no instruction object can be made.
    HRESULT Run();

private:
    // Examines message n of count; an exception is logged and leaves the message as it is.
    void ExamineCaught(long messageID, unsigned n, unsigned count, unsigned char printFlag,
                       CRegPublication* instruction);
    void ExamineMessage(long messageID, unsigned char printFlag, CRegPublication* instruction);
    void ApplyInstructions(long messageID, CRegPublication* instruction);
    void LogChosen(long messageID, const RuleViewRow& row, const std::string& reason,
                   const std::string& instruction = {});

    RuleEngineHost m_host;
    const std::atomic<int>& m_runFlag;
    CDBConnection* m_first = nullptr;
    CDBConnection* m_second = nullptr;
};

} // namespace qv::rules
