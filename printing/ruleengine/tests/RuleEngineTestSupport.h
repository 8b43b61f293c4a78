#pragma once
// What the Rule Engine's tests share: a host that records what the engine logs and shows, and a
// fixture with a real mail store (SQLite through ODBC) whose messages the real MIME parser
// stored, plus the printing instructions and the print choice in the test's registry store.

#include "interfaces/IUtility.h"
#include "interfaces/tests/RecordingUtility.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/tests/TestDatabase.h"
#include "parser/tests/ParsedMail.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace re_test {

// Answers that a mail transaction is running, as the host does while it runs the component.
class RecordingUtility final : public qv::test::RecordingUtility {
public:
    RecordingUtility() { transactionRunning = 1; }
};

// One printing instruction as the console stores it; {"sender"} is a sender-only instruction.
struct Instruction {
    Instruction(std::string sender, std::string subjectKeyword = "", unsigned long subjectLogic = 3,
                std::string bodyKeyword = "", unsigned long bodyLogic = 1, bool active = true)
        : sender(std::move(sender)), subjectKeyword(std::move(subjectKeyword)), subjectLogic(subjectLogic),
          bodyKeyword(std::move(bodyKeyword)), bodyLogic(bodyLogic), active(active)
    {
    }
    std::string sender;
    std::string subjectKeyword;
    unsigned long subjectLogic;
    std::string bodyKeyword;
    unsigned long bodyLogic;
    bool active;
};

// Replaces the RuleEngine key: the print choice (none: the value is missing) and the
// instructions, evaluated in the order given.
void Configure(std::optional<unsigned char> printFlag, const std::vector<Instruction>& instructions);

using qv::test::Crlf;

class StoredMailTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores message text as a fetcher does and has the MIME parser store it (state 2). The
    // message's ID.
    long StoreMail(const std::string& text);
    // The same for a mail of the parser's fixtures ("plain" for parser/tests/fixtures/plain.eml).
    long StoreFixture(const std::string& name);

    long State(long messageID);
    // Every message of these in state 3 (chosen for printing) back to state 2.
    void ResetStates();
    // The path and the bytes of the stored message file.
    std::string MessageFile(long messageID);
    std::string FileText(long messageID);
    // The paths of the message's part files, in stored order.
    std::vector<std::string> PartFiles(long messageID);

    // One run of the engine's algorithm with this host and a set run flag.
    HRESULT RunRules();

    RecordingUtility m_host;
    std::unique_ptr<qv::test::TestDatabase> m_database;
    std::unique_ptr<CDBConnection> m_connection;
};

} // namespace re_test
