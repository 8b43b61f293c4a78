#include "printing/ruleengine/RuleRun.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEMailMsgIDIterator.h"
#include "mailstore/CMsg.h"
#include "mailstore/CRegPubIter.h"
#include "mailstore/CRegPublication.h"
#include "mailstore/CUserChoices.h"
#include "mailstore/LogText.h"
#include "printing/ruleengine/InstructionTest.h"
#include "printing/ruleengine/MarkForPrinting.h"
#include "printing/ruleengine/MatchBody.h"
#include "printing/ruleengine/MatchText.h"
#include "printing/ruleengine/RuleView.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace qv::rules {

namespace {

struct InstructionDestroyer {
    void operator()(CRegPublication* instruction) const { instruction->Destroy(); }
};

// The IDs of the user's messages in state 2, oldest first. Read before any message is examined,
// so that no read cursor stays open while the second connection updates states.
std::vector<long> ParsedMessages(CDBConnection* connection, long userID)
{
    std::vector<long> ids;
    CDBEMailMsgIDIterator walk(connection, userID, 0, eStateParsed);
    for (long id = 0; walk.Next(id);)
        ids.push_back(id);
    return ids;
}

std::string Numbered(const char* what, unsigned n, long id)
{
    return std::string(what) + std::to_string(n) + " (ID: " + std::to_string(id) + ")\n";
}

} // namespace

HRESULT RuleRun::Run()
{
    m_host.Log(kLogEvent, "beginning message processing");
    const long userID = m_host.UserID();
    CDBConnection first;
    CDBConnection second;
    m_first = &first;
    m_second = &second;

    const long count = CMsg().DBGetMsgCount(userID, eStateParsed, &first);
    if (count <= 0) {
        m_host.Log(kLogEvent, "No messages to print");
        return 0;
    }
    CUserChoices choices(userID);
    const unsigned char printFlag = choices.GetPrintFlag();
    if (printFlag == CUserChoices::kPrintNothing) {
        m_host.Log(kLogEvent, "CUserChoices::GetPrintNone returns TRUE - rule processing cancelled\n");
        return 0;
    }
    CRegPublication* made = nullptr;
    CRegPubIter maker(&made);
    const std::unique_ptr<CRegPublication, InstructionDestroyer> instruction(made);
    if (!instruction)
        return E_OUTOFMEMORY;
    if (printFlag == CUserChoices::kPrintAll)
        m_host.Log(kLogEvent, "CUserChoices::GetPrintAllMessages returns TRUE - all messages will print\n");

    unsigned n = 0;
    for (long id : ParsedMessages(&first, userID)) {
        if (!m_runFlag.load(std::memory_order_relaxed))
            break;
        ExamineCaught(id, ++n, static_cast<unsigned>(count), printFlag, instruction.get());
    }
    return 0;
}

void RuleRun::ExamineCaught(long messageID, unsigned n, unsigned count, unsigned char printFlag,
                            CRegPublication* instruction)
{
    const std::string failed = "Message ID " + std::to_string(messageID) + " could not be examined";
    try {
        m_host.Log(kLogVerbose, Numbered("Processing message ", n, messageID));
        m_host.SetStatus(RuleEngineHost::ProcessingStatus(n, count));
        ExamineMessage(messageID, printFlag, instruction);
    } catch (const std::exception& e) {
        m_host.Log(kLogError, failed + " (" + e.what() + "); it stays unprinted\n");
    } catch (...) {
        m_host.Log(kLogError, failed + "; it stays unprinted\n");
    }
}

void RuleRun::ExamineMessage(long messageID, unsigned char printFlag, CRegPublication* instruction)
{
    // Nothing of a fragment is printed, so it is not marked, and its subject gets no "PRN: ".
    if (IsPartialFragment(m_second, messageID)) {
        m_host.Log(kLogVerbose, "Message is a fragment of an incomplete message/partial set; it is not printed\n");
        return;
    }
    if (printFlag == CUserChoices::kPrintAll) {
        m_host.Log(kLogVerbose, "Message will be printed\n");
        if (MarkForPrinting(messageID, eStateToPrint, m_second)) {
            RuleViewRow row;
            (void)ReadRuleView(m_second, messageID, &row);
            LogChosen(messageID, row, "all messages are printed");
        }
        return;
    }
    ApplyInstructions(messageID, instruction);
}

void RuleRun::ApplyInstructions(long messageID, CRegPublication* instruction)
{
    RuleViewRow row;
    if (!ReadRuleView(m_second, messageID, &row))
        return;
    std::vector<Instruction> instructions;
    CRegPubIter walk;
    while (walk.Next(instruction))
        instructions.push_back(Instruction::From(*instruction));
    // The body keywords of all instructions are looked for together, so that a part's file is
    // read once for the message however many instructions test its body.
    std::vector<BodyKeyword> keywords;
    for (const Instruction& each : instructions)
        keywords.emplace_back(each.active ? each.bodyKeyword.c_str() : "", each.active ? each.bodyLogic : kLogicAlways);
    MessageBody body(messageID, m_first, std::move(keywords));
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        m_host.Log(kLogVerbose, Numbered("Processing rule ", static_cast<unsigned>(i + 1), 0));
        if (!instructions[i].active)
            continue;
        if (InstructionMatches(instructions[i], row, body, i, m_host)) {
            const int marked = MarkForPrinting(messageID, eStateToPrint, m_second);
            m_host.Log(kLogVerbose, "SetPrintFlag return " + std::to_string(marked) + "\n");
            if (marked)
                LogChosen(messageID, row, "the instruction \"{}\" matches", instructions[i].name);
            return;
        }
    }
}

// One Event line for each message chosen for printing, which the print step then prints: which
// message (its sender and subject, cut to fit the line) and why (reason; its "{}" is the
// instruction's name, when it names one).
void RuleRun::LogChosen(long messageID, const RuleViewRow& row, const std::string& reason,
                        const std::string& instruction)
{
    std::string sender = row.senderAddress;
    if (!row.senderName.empty())
        sender = row.senderAddress.empty() ? row.senderName : row.senderName + " <" + row.senderAddress + ">";
    if (sender.empty())
        sender = "(no sender)";
    std::vector<std::string> texts = {sender, row.subject};
    if (reason.find("{}") != std::string::npos)
        texts.push_back(instruction);
    m_host.Log(kLogEvent, qv::logtext::Fit("Message " + std::to_string(messageID) + " from {}, \"{}\", is printed: " +
                                               reason + ".",
                                           std::move(texts)));
}

} // namespace qv::rules
