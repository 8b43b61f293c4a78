// The mail transaction against the stand-in fetch plug-in and step components, on a SQLite mail
// store: failure counting, the state moves, cancels, the dial guard and LastCheck.

#include "HostFixture.h"
#include "HostTestSupport.h"
#include "UpgradeHttpServer.h"

#include "host/HostLog.h"
#include "host/LastCheck.h"
#include "mailstore/ProductRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <regex>
#include <thread>

namespace hosttest {
namespace {

constexpr DWORD kLogonRefused = 0x80070525u; // 1317
constexpr DWORD kDiskFull = 0x80070070u;     // 112

class MailTransactionTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qv::resources::SetMessageBoxLogger([this](const std::string& caption, const std::string& text) {
            std::lock_guard lock(m_boxLock);
            m_boxes.push_back(caption + ": " + text);
        });
        StartHost();
    }
    void TearDown() override
    {
        HostFixture::TearDown();
        qv::resources::SetMessageBoxLogger(nullptr);
    }

    CPullMailSchedule* Pull() { return m_manager->GetPullSchedule(); }
    // One transaction as the polling thread runs it when due (the cancel request is cleared at
    // its start and end).
    void Transaction() { Pull()->Run(); }
    // A thread that cancels (IUtility::CancelAll) once the stand-in fetcher blocks.
    std::thread CancelWhenPullBlocks()
    {
        return std::thread([this] {
            EXPECT_TRUE(WaitForJournal("Fetch blocking"));
            m_utility->CancelAll();
        });
    }
    std::vector<std::string> Boxes()
    {
        std::lock_guard lock(m_boxLock);
        return m_boxes;
    }
    DWORD StoredPullFailed()
    {
        HKEY key = nullptr;
        DWORD value = 99, size = sizeof value;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Schedule\\PullEmail", 0, KEY_QUERY_VALUE,
                          &key) == ERROR_SUCCESS) {
            RegQueryValueExA(key, "PullFailed", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }

    // The box (as Boxes() holds it, "caption: text") logged as the relay logs a box that nobody
    // sees: the texts of the log lines it wrote, in order.
    std::vector<std::string> LoggedBox(const std::string& box)
    {
        const std::size_t colon = box.find(": ");
        const std::size_t before = LogLinesWith(m_install, "\t").size();
        qv::host::LogMessageBox(m_utility, box.substr(0, colon), box.substr(colon + 2));
        std::vector<std::string> texts;
        const std::vector<std::string> lines = LogLinesWith(m_install, "\t");
        for (std::size_t i = before; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(" Warning "), std::string::npos) << lines[i];
            texts.push_back(lines[i].substr(lines[i].find('\t') + 1));
        }
        return texts;
    }
    // Every word of the box's text reaches the log, in order, after the box's caption.
    void ExpectLoggedWhole(const std::string& box)
    {
        const std::size_t colon = box.find(": ");
        std::string expected = "Message box \"" + box.substr(0, colon) + "\": " + box.substr(colon + 2);
        std::string logged;
        for (const std::string& text : LoggedBox(box))
            logged += (logged.empty() ? "" : " ") + text;
        std::replace(expected.begin(), expected.end(), '\n', ' ');
        expected = std::regex_replace(expected, std::regex(" +"), " ");
        EXPECT_EQ(logged, expected);
    }

    std::mutex m_boxLock;
    std::vector<std::string> m_boxes;
};

TEST_F(MailTransactionTest, FourthConsecutiveFailureDisablesTheAccountAndOffersTheSelfTest)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "GetMessages", kLogonRefused);
    SetControl("Fetch", "Status", 3);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Transaction();
        CAccountRecord record = ReadAccount("mail.example", "alice");
        EXPECT_EQ(record.GetFailureCount(), round);
        EXPECT_TRUE(record.IsEnabled());
        EXPECT_FALSE(record.IsFailed());
        EXPECT_EQ(Pull()->GetPullFailed(), 0);
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(JournalStartingWith("Console SetStatus Unable to communicate with mail server.").size(), 3u);
    // Each failed check is one Error that names it; no Warning names the fetch plug-in, which
    // reads as if the local POP3 server had failed.
    EXPECT_EQ(LogLinesWith(m_install, "The check of account \"alice\" on mail.example failed").size(), 3u);
    for (const std::string& line : LogLinesWith(m_install, "PollPopDepot"))
        EXPECT_EQ(line.find(" Warning "), std::string::npos) << line;

    Transaction();
    CAccountRecord record = ReadAccount("mail.example", "alice");
    EXPECT_FALSE(record.IsEnabled());
    EXPECT_TRUE(record.IsFailed());
    EXPECT_EQ(record.GetFailureStatus(), 3);
    EXPECT_EQ(Pull()->GetPullFailed(), 1);
    EXPECT_EQ(m_utility->GetPullFailed(), 1);
    EXPECT_EQ(StoredPullFailed(), 1u);
    ASSERT_EQ(Boxes().size(), 1u);
    // It names the account, why it failed, what switched off means and how to switch it on.
    EXPECT_EQ(Boxes()[0], "Quorvex Error: Quorvex has switched off an account whose mail it could not get:\n\n"
                          "\"alice\" on mail.example: 4 failed checks in a row (the mail server refused the log-on)\n\n"
                          "It is no longer checked, and its mail stays on the server.\nTo switch it on again, run the "
                          "Connection Test, which switches on an account that passes it, or tick the account on the "
                          "E-mail Accounts tab of \"Configure Quorvex\".\n\nWould you like to run the Connection "
                          "Test now?");
    // Where nobody sees the box, the log holds all of it: the account, and what to do on a line
    // of its own.
    ExpectLoggedWhole(Boxes()[0]);
    const std::vector<std::string> logged = LoggedBox(Boxes()[0]);
    EXPECT_NE(std::find(logged.begin(), logged.end(),
                        "\"alice\" on mail.example: 4 failed checks in a row (the mail server refused the log-on)"),
              logged.end());
    EXPECT_NE(std::find_if(logged.begin(), logged.end(),
                           [](const std::string& text) { return text.starts_with("To switch it on again, run the "); }),
              logged.end());
    // No (the default, and the answer nobody gives) goes on with the parse step.
    EXPECT_EQ(JournalStartingWith("MessageDriver Run").size(), 4u);
    EXPECT_TRUE(JournalStartingWith("Console BringUpPopTestUI").empty());

    EXPECT_TRUE(Pull()->GetRunCounts().lastFailed);

    // Switched off: not pulled again and not asked about again, but every check says so in the
    // log (which account, why, how to switch it on) and marks the pull failed for the tray.
    m_utility->ClearPullFailed();
    Transaction();
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages").size(), 4u);
    EXPECT_EQ(Pull()->GetPullFailed(), 1);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Pull()->GetRunCounts().lastFailed);
    const std::vector<std::string> said = LogLinesWith(
        m_install,
        "Switched off: account \"alice\" on mail.example, after 4 failed checks in a row (the mail server refused "
        "the log-on). Its mail stays on the server.");
    ASSERT_EQ(said.size(), 2u) << "the check that switched it off and the next";
    EXPECT_NE(said[1].find(" Error "), std::string::npos) << said[1];
    EXPECT_EQ(LogLinesWith(m_install, "To switch it on: run the Connection Test of \"Configure Quorvex\"").size(), 2u);

    // Switched on again by hand, with its failures kept: it is pulled again, and a good pull
    // ends the report.
    SetAccountEnabled("mail.example", "alice", true);
    SetControl("Fetch", "GetMessages", 0);
    Transaction();
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages").size(), 5u);
    EXPECT_EQ(Pull()->GetPullFailed(), 0);
    EXPECT_FALSE(Pull()->GetRunCounts().lastFailed);
    EXPECT_EQ(LogLinesWith(m_install, "Switched off:").size(), 2u);
}

// A pull whose fetcher kept the password from a server that no longer offers the TLS it carried
// the log-on over shows on the tray at once, at every check it happens; a pull that fails for
// another reason does not, before the account is switched off.
TEST_F(MailTransactionTest, APasswordKeptFromAServerThatDroppedTlsShowsAsAFailedCheckAtOnce)
{
    AddAccount("mail.example", "alice", "secret");
    const DWORD kRefused = static_cast<DWORD>(HRESULT_FROM_WIN32(kErrorSecureLogOnWithdrawn));
    const DWORD kNotReached = 0x8007274Du; // 10061
    const std::pair<DWORD, int> checks[] = {{kRefused, 1}, {kNotReached, 0}, {kRefused, 1}, {0, 0}};
    for (const auto& [result, pullFailed] : checks) {
        SCOPED_TRACE(result);
        SetControl("Fetch", "GetMessages", result);
        SetControl("Fetch", "Status", result == 0 ? 0 : 5);
        Transaction();
        EXPECT_EQ(m_utility->GetPullFailed(), pullFailed);
        EXPECT_EQ(StoredPullFailed(), static_cast<DWORD>(pullFailed));
        EXPECT_EQ(Pull()->GetRunCounts().lastFailed, result != 0);
        EXPECT_TRUE(ReadAccount("mail.example", "alice").IsEnabled());
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MailTransactionTest, AnAccountTheUserSwitchedOffIsNotReported)
{
    AddAccount("mail.example", "alice", "secret", false);
    Transaction();
    EXPECT_TRUE(LogLinesWith(m_install, "Switched off").empty());
    EXPECT_EQ(Pull()->GetPullFailed(), 0);
}

// What "qvctl checkmail --wait" reads: each transaction counted as it is claimed and as it ends,
// and whether the last one to end got all mail.
TEST_F(MailTransactionTest, RunCountsTellWhetherTheLastCheckGotAllMail)
{
    AddAccount("mail.example", "alice", "secret");
    AddAccount("other.example", "bob", "secret");
    const struct {
        DWORD result;
        bool failed;
    } rounds[] = {{0, false}, {kLogonRefused, true}, {0, false}};
    std::uint32_t n = 0;
    for (const auto& round : rounds) {
        SCOPED_TRACE(++n);
        SetControl("Fetch", "GetMessages", round.result);
        Transaction();
        const CPullMailSchedule::RunCounts counts = Pull()->GetRunCounts();
        EXPECT_EQ(counts.claimed, n);
        EXPECT_EQ(counts.ended, n);
        EXPECT_EQ(counts.lastFailed, round.failed);
    }
    // A cancelled check did not get all mail either.
    SetControl("Fetch", "GetMessages", 0);
    SetControl("Fetch", "Block", 1);
    std::thread canceller = CancelWhenPullBlocks();
    Transaction();
    canceller.join();
    EXPECT_TRUE(Pull()->GetRunCounts().lastFailed);
}

TEST_F(MailTransactionTest, ASuccessfulPullEndsARunOfFailures)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "Status", 3);
    const DWORD results[] = {kLogonRefused, kLogonRefused, kLogonRefused, 0, kLogonRefused, kLogonRefused, kLogonRefused};
    for (DWORD result : results) {
        SetControl("Fetch", "GetMessages", result);
        Transaction();
    }
    CAccountRecord record = ReadAccount("mail.example", "alice");
    EXPECT_TRUE(record.IsEnabled());
    EXPECT_EQ(record.GetFailureCount(), 3);
    EXPECT_EQ(Pull()->GetPullFailed(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MailTransactionTest, APullThatThrowsFailsItsAccountAndTheOthersGoOn)
{
    AddAccount("mail.example", "alice", "secret");
    AddAccount("other.example", "bob", "secret");
    SetControl("Fetch", "Throw", 1);
    Transaction();
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages").size(), 2u);
    EXPECT_EQ(JournalStartingWith("MessageDriver Run").size(), 1u) << "the transaction went on";
    EXPECT_EQ(JournalStartingWith("Console SetStatus Unable to communicate with mail server.").size(), 2u)
        << "each account failed";
}

TEST_F(MailTransactionTest, DiskFullShowsItsOwnBoxInsteadOfTheSelfTest)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "GetMessages", kDiskFull);
    SetControl("Fetch", "Status", 5);
    for (int round = 0; round < 4; ++round)
        Transaction();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Quorvex Error: There is not enough space on your hard drive", 0), 0u);
    EXPECT_TRUE(JournalStartingWith("Console SetStatus Unable to communicate").empty());
    EXPECT_EQ(JournalStartingWith("MessageDriver Run").size(), 3u) << "the disk-full end skips the steps";
}

// Each failed check of an account says in one Error which account, which server and why; only a
// check that got all mail ends with "No new messages", and what a failed one did not get is
// there for qvctl to say.
TEST_F(MailTransactionTest, AFailedCheckNamesTheAccountTheServerAndTheCause)
{
    AddAccount("mail.example", "alice", "secret");
    const struct {
        DWORD result;
        const char* cause;
    } rows[] = {
        {0x80070056u, "the server refused the password"}, // 86
        {0x8007274Du, "the connection was refused"},      // 10061
        {0x80072F0Du, "its certificate comes from no authority this machine trusts (the password was not sent)"},
        {0x80071234u, "error 4660"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cause);
        const std::size_t errorsBefore = LogLinesWith(m_install, " Error ").size();
        const std::size_t quietBefore = LogLinesWith(m_install, "No new messages").size();
        SetControl("Fetch", "GetMessages", row.result);
        Transaction();
        const std::string line = std::string("The check of account \"alice\" on mail.example failed: ") + row.cause + ".";
        const std::vector<std::string> said = LogLinesWith(m_install, line);
        ASSERT_EQ(said.size(), 1u) << line;
        EXPECT_NE(said[0].find(" Error      Quorvex Main\t"), std::string::npos) << said[0];
        EXPECT_EQ(LogLinesWith(m_install, " Error ").size(), errorsBefore + 1) << "one Error for the account";
        EXPECT_EQ(LogLinesWith(m_install, "No new messages").size(), quietBefore);
        EXPECT_EQ(qv::test::MachineString("Software\\Zantor\\Quorvex\\Services", "LastCheckFailure"),
                  std::string("account \"alice\" on mail.example: ") + row.cause);

        // The next check gets everything (and keeps the account from being switched off).
        SetControl("Fetch", "GetMessages", 0);
        Transaction();
        EXPECT_EQ(LogLinesWith(m_install, "No new messages").size(), quietBefore + 1);
        EXPECT_EQ(LogLinesWith(m_install, " Error ").size(), errorsBefore + 1);
        EXPECT_EQ(qv::test::MachineString("Software\\Zantor\\Quorvex\\Services", "LastCheckFailure"), "");
    }
}

// At the end of each account's check, an Event says how many new messages it stored, naming the
// account: also 0, and also after a failure that came once some were stored.
TEST_F(MailTransactionTest, EachAccountsCheckSaysHowManyNewMessagesItStored)
{
    AddAccount("mail.example", "alice", "secret");
    AddAccount("other.example", "bob", "secret");
    const auto said = [this](const char* text) {
        std::size_t events = 0;
        for (const std::string& line : LogLinesWith(m_install, text))
            events += line.find(" Event      Quorvex Main\t") != std::string::npos ? 1 : 0;
        return events;
    };
    SetControl("Fetch", "Store", 2);
    Transaction();
    EXPECT_EQ(said("\tStored 2 new message(s) from account \"alice\" on mail.example."), 1u);
    EXPECT_EQ(said("\tStored 2 new message(s) from account \"bob\" on other.example."), 1u);

    SetControl("Fetch", "Store", 0);
    Transaction();
    EXPECT_EQ(said("\tStored 0 new message(s) from account \"alice\" on mail.example."), 1u);
    EXPECT_EQ(said("\tStored 0 new message(s) from account \"bob\" on other.example."), 1u);

    SetControl("Fetch", "GetMessages", 0x8007274Du);
    SetControl("Fetch", "Store", 1);
    Transaction();
    EXPECT_EQ(said("\tStored 1 new message(s) from account \"alice\" on mail.example."), 1u);
    SetControl("Fetch", "Store", 0);
    Transaction();
    EXPECT_EQ(said("\tStored 0 new message(s) from account"), 2u) << "a failed check that stored nothing only fails";
    SetControl("Fetch", "GetMessages", 0);
}

// A message too large for the free disk stays on the server, but the account's check did not
// fail: its failures are not counted, it is never switched off, and every check goes on fetching
// its other mail. The check did not get all mail (qvctl says so), and the user is shown once how
// many megabytes are lacking, not at every check.
TEST_F(MailTransactionTest, MailLeftForWantOfDiskSpaceNeverSwitchesTheAccountOff)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "Status", 0);
    const DWORD shortOf27Mb = static_cast<DWORD>(PullShortOfSpace(27));
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        SetControl("Fetch", "GetMessages", shortOf27Mb);
        Transaction();
        const CAccountRecord record = ReadAccount("mail.example", "alice");
        EXPECT_TRUE(record.IsEnabled());
        EXPECT_EQ(record.GetFailureCount(), 0);
        EXPECT_TRUE(Pull()->GetRunCounts().lastFailed);
        EXPECT_EQ(Pull()->GetPullFailed(), 0);
    }
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages").size(), 5u);
    EXPECT_EQ(JournalStartingWith("PrintWorker Run").size(), 5u) << "the stored mail is processed at every check";
    EXPECT_TRUE(JournalStartingWith("Console SetStatus Unable to communicate").empty());
    EXPECT_TRUE(LogLinesWith(m_install, "The check of account").empty()) << "no failed check";
    EXPECT_TRUE(LogLinesWith(m_install, "No new messages").empty());
    EXPECT_EQ(qv::test::MachineString("Software\\Zantor\\Quorvex\\Services", "LastCheckFailure"),
              "account \"alice\" on mail.example: mail stays on the server until at least 27 MB more disk space is free");
    const std::vector<std::string> box = {
        "Quorvex Error: There is not enough space on your hard drive to store your mail: at least 27 more megabytes "
        "are needed.\nPlease make some room by moving or deleting some files, and then try again."};
    EXPECT_EQ(Boxes(), box) << "shown once while it lasts";
    // Logged where nobody sees it: the figure in the first line.
    ExpectLoggedWhole(box[0]);
    EXPECT_NE(LoggedBox(box[0]).at(0).find("at least 27 more megabytes are needed"), std::string::npos);

    // A check that gets everything ends it; the next shortage is shown again.
    SetControl("Fetch", "GetMessages", 0);
    Transaction();
    EXPECT_FALSE(Pull()->GetRunCounts().lastFailed);
    SetControl("Fetch", "GetMessages", shortOf27Mb);
    Transaction();
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(MailTransactionTest, StateMovesByTypeAndState)
{
    struct Row {
        const char* name;
        long type;
        long state;
        long expected;
    };
    const Row rows[] = {
        {"fetched, printed: a.print", 1, 1, 4},
        {"fetched, not chosen: b", 1, 1, 4},
        {"reassembled, printed: c.print", 2, 1, 5},
        {"reassembled, not chosen: d", 2, 1, 5},
        {"reassembled, not parsed: e.unparsable", 2, 1, 1},
        {"fetched, not parsed: f.unparsable", 1, 1, 1},
        {"fetched, ready for the mail program: g", 1, 4, 4},
        {"fetched, delivered: h", 1, 5, 5},
        {"reassembled, could not be stored: i", 2, 4, 5},
    };
    std::vector<long> ids;
    for (const Row& row : rows)
        ids.push_back(AddMessage(row.type, row.state, row.name));
    Transaction();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(StateOf(ids[i]), rows[i].expected);
    }
    EXPECT_EQ(Printed(), (std::vector<long>{ids[0], ids[2]}));

    // Nothing prints twice, and what was not parsed is still waiting.
    ClearJournal();
    Transaction();
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(StateOf(ids[4]), 1);
}

TEST_F(MailTransactionTest, CancelWhilePrintingMovesOnOnlyWhatWasPrinted)
{
    const long p1 = AddMessage(1, 3, "p1.print");
    const long r1 = AddMessage(2, 3, "r1.print");
    const long p2 = AddMessage(1, 3, "p2.print");
    const long r2 = AddMessage(2, 3, "r2.print");
    const long n1 = AddMessage(1, 2, "n1");
    SetControl("PrintWorker", "CancelAfter", 2);
    Transaction();
    EXPECT_EQ(Printed(), (std::vector<long>{p1, r1}));
    EXPECT_EQ(StateOf(p1), 4);
    EXPECT_EQ(StateOf(r1), 5);
    EXPECT_EQ(StateOf(p2), 3) << "not reached: prints next time";
    EXPECT_EQ(StateOf(r2), 3) << "a reassembled message that was not printed is not retired";
    EXPECT_EQ(StateOf(n1), 4);

    SetControl("PrintWorker", "CancelAfter", 0);
    ClearJournal();
    Transaction();
    EXPECT_EQ(Printed(), (std::vector<long>{p2, r2})) << "the printed ones do not print again";
    EXPECT_EQ(StateOf(p2), 4);
    EXPECT_EQ(StateOf(r2), 5);
}

// What a relay that ended in the middle of a check (a kill, a crash) left is finished when the
// host starts, not at the next check: only the steps that have messages to work on run (the
// Rule Engine is not asked when nothing waits for it), and the mail is then ready for the mail
// program, each chosen message printed once more.
TEST_F(MailTransactionTest, WorkTheLastRunLeftIsFinishedAtTheStart)
{
    const struct {
        const char* label;
        std::vector<std::pair<long, const char*>> left; // state, name
        std::vector<const char*> steps;
    } rows[] = {
        {"killed while printing", {{3, "a.print"}, {3, "b.print"}}, {"PrintWorker Run"}},
        {"killed while applying the instructions", {{2, "c.print"}, {2, "d"}}, {"RuleEngine Run", "PrintWorker Run"}},
        {"killed while parsing", {{1, "e.print"}, {3, "f.print"}},
         {"MessageDriver Run", "RuleEngine Run", "PrintWorker Run"}},
        {"nothing left", {{4, "g"}, {5, "h"}}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        ClearJournal();
        std::vector<long> ids;
        std::vector<long> toPrint;
        for (const auto& [state, name] : row.left) {
            ids.push_back(AddMessage(1, state, name));
            if (state < 4 && std::string(name).find("print") != std::string::npos)
                toPrint.push_back(ids.back());
        }
        EXPECT_EQ(Pull()->StartLeftoverWork(), !row.steps.empty());
        for (int i = 0; i < 500 && Pull()->IsRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(Pull()->IsRunning());
        std::vector<std::string> steps;
        for (const std::string& line : Journal())
            if (line.ends_with(" Run"))
                steps.push_back(line);
        EXPECT_EQ(steps, std::vector<std::string>(row.steps.begin(), row.steps.end()));
        EXPECT_EQ(Printed(), toPrint);
        for (std::size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(StateOf(ids[i]), row.left[i].first == 5 ? 5 : 4) << row.left[i].second;
        EXPECT_TRUE(JournalStartingWith("Fetch").empty()) << "no check";
        EXPECT_EQ(Pull()->GetRunCounts().claimed, 0u);
    }
    EXPECT_EQ(LogLinesWith(m_install, "Finishing the processing of 2 message(s) that the last run of Quorvex left "
                                      "undone.")
                  .size(),
              3u);
    EXPECT_TRUE(LogLinesWith(m_install, "---- Pop transaction and mail processing complete").empty());
}

// What a check stored is offered by the local POP3 server before the check counts as ended (a
// mail program started when "qvctl checkmail --wait" returns gets it): the host asks the server
// once the messages are ready and counted, also for the work the last run left; a server that
// does not offer them in time makes the check one that did not get all mail, and says so.
TEST_F(MailTransactionTest, TheCheckEndsOnceTheLocalServerOffersWhatItStored)
{
    AddAccount("mail.example", "alice", "secret");
    const long left = AddMessage(1, 2, "left");
    ASSERT_TRUE(Pull()->StartLeftoverWork());
    for (int i = 0; i < 500 && (JournalStartingWith("PopProxy OfferReadyMessages").empty() || Pull()->IsRunning()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(JournalStartingWith("PopProxy OfferReadyMessages"),
              std::vector<std::string>{"PopProxy OfferReadyMessages 30000 ready 1"});
    EXPECT_EQ(StateOf(left), 4);

    const long stored = AddMessage(1, 1, "stored");
    Transaction();
    EXPECT_EQ(StateOf(stored), 4);
    EXPECT_EQ(JournalStartingWith("PopProxy OfferReadyMessages").back(), "PopProxy OfferReadyMessages 30000 ready 2");
    EXPECT_FALSE(Pull()->GetRunCounts().lastFailed);

    SetControl("PopProxy", "Offer", static_cast<DWORD>(S_FALSE));
    Transaction();
    EXPECT_TRUE(Pull()->GetRunCounts().lastFailed);
    EXPECT_EQ(qv::test::MachineString("Software\\Zantor\\Quorvex\\Services", "LastCheckFailure"),
              "the local POP3 server did not offer the new mail within 30 seconds");
    EXPECT_EQ(LogLinesWith(m_install, "The mail check has ended, but the local POP3 server did not offer").size(), 1u);
}

// A check asked for while the start-up finishes the last run's work is not lost: it follows.
TEST_F(MailTransactionTest, ACheckAskedForWhileTheStartFinishesTheLastRunsWorkFollowsIt)
{
    AddAccount("mail.example", "alice", "secret");
    const long left = AddMessage(1, 3, "a.print");
    SetControl("PrintWorker", "Block", 1);
    ASSERT_TRUE(Pull()->StartLeftoverWork());
    ASSERT_TRUE(WaitForJournal("PrintWorker blocking"));
    EXPECT_TRUE(Pull()->StartOnDemand()) << "taken";
    EXPECT_FALSE(Pull()->StartOnDemand()) << "once";
    EXPECT_EQ(Pull()->GetRunCounts().claimed, 1u);
    SetControl("PrintWorker", "Block", 0);
    SetControl("PrintWorker", "Release", 1);
    for (int i = 0; i < 500 && Pull()->GetRunCounts().ended == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const CPullMailSchedule::RunCounts counts = Pull()->GetRunCounts();
    EXPECT_EQ(counts.ended, 1u);
    EXPECT_FALSE(counts.lastFailed);
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages mail.example alice").size(), 1u);
    EXPECT_EQ(JournalStartingWith("PrintWorker Run").size(), 2u);
    EXPECT_EQ(Printed(), std::vector<long>{left});
    EXPECT_EQ(StateOf(left), 4);
}

// A scheduled check that falls due while other work holds the running flag is not dropped: while
// the start-up finishes the last run's work, it is queued and follows that once; while a check
// asked for by hand runs, the slot is left untaken and the check runs once that one has ended.
// The schedule is due all day once a run of 45 days (the longest interval), so that it falls
// due once, now, and not again.
TEST_F(MailTransactionTest, AScheduledCheckThatFallsDueWhileOtherWorkRunsFollowsItOnce)
{
    const struct {
        const char* label;
        bool leftover; // the start-up finishing, else a check by hand
    } rows[] = {{"while the start-up finishes the last run's work", true}, {"while a check asked for by hand runs", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        StopHost();
        qv::test::SetMachineDword("Software\\Zantor\\Quorvex\\Schedule\\PullEmail", "LastEvent", 0);
        StartHost();
        ClearJournal();
        AddAccount("mail.example", "alice", "secret");
        Pull()->SetPeriod(0, 0, 23, 59);
        Pull()->SetInterval(0xFFFF);
        Pull()->SetSuspend(0);
        if (row.leftover) {
            (void)AddMessage(1, 3, "a.print");
            SetControl("PrintWorker", "Block", 1);
            SetControl("PrintWorker", "Release", 0);
            ASSERT_TRUE(Pull()->StartLeftoverWork());
            ASSERT_TRUE(WaitForJournal("PrintWorker blocking"));
        } else {
            SetControl("Fetch", "Block", 2);
            SetControl("Fetch", "Release", 0);
            ASSERT_TRUE(Pull()->StartOnDemand());
            ASSERT_TRUE(WaitForJournal("Fetch blocking"));
        }
        Pull()->Arm();
        if (row.leftover) {
            for (int i = 0; i < 2000 && Pull()->GetLastEvent() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_NE(Pull()->GetLastEvent(), 0) << "the event is taken: it follows the finishing";
            EXPECT_EQ(Pull()->GetRunCounts().claimed, 1u);
            SetControl("PrintWorker", "Block", 0);
            SetControl("PrintWorker", "Release", 1);
        } else {
            // The polling thread looks every 2 seconds: twice meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(4500));
            EXPECT_EQ(Pull()->GetLastEvent(), 0) << "the slot stays untaken while the check runs";
            SetControl("Fetch", "Block", 0);
            SetControl("Fetch", "Release", 1);
        }
        const std::uint32_t checks = row.leftover ? 1u : 2u;
        for (int i = 0; i < 2000 && Pull()->GetRunCounts().ended < checks; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(Pull()->GetRunCounts().ended, checks);
        EXPECT_NE(Pull()->GetLastEvent(), 0);
        // Taken once: no further check at the polling thread's next look.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        EXPECT_EQ(JournalStartingWith("Fetch GetMessages mail.example alice").size(), checks);
        EXPECT_EQ(Pull()->GetRunCounts().claimed, checks);
    }
}

TEST_F(MailTransactionTest, CancelBeforeThePrintStepMovesNothing)
{
    const long id = AddMessage(1, 1, "x.print");
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "Block", 1);
    std::thread canceller = CancelWhenPullBlocks();
    Transaction();
    canceller.join();
    EXPECT_EQ(StateOf(id), 1);
    EXPECT_TRUE(JournalStartingWith("MessageDriver Run").empty());
    EXPECT_TRUE(JournalStartingWith("PrintWorker Run").empty());
    std::vector<std::string> lines = Journal();
    EXPECT_EQ(lines.back(), "Console ShowStatus 0");
    EXPECT_EQ(LogLinesWith(m_install, "---- Pop transaction and mail processing complete").size(), 1u);
    EXPECT_EQ(JournalStartingWith("Fetch Released").size(), 1u);

    // The cancel is over once the transaction ends: the next one runs every step.
    SetControl("Fetch", "Block", 0);
    Transaction();
    EXPECT_EQ(StateOf(id), 4);
}

TEST_F(MailTransactionTest, CancelDuringTheAccountLoopPullsNoFurtherAccount)
{
    AddAccount("one.example", "alice", "secret");
    AddAccount("two.example", "bob", "secret");
    SetControl("Fetch", "Block", 1);
    std::thread canceller = CancelWhenPullBlocks();
    Transaction();
    canceller.join();
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages").size(), 1u);
    CAccountRecord first = ReadAccount("one.example", "alice");
    EXPECT_EQ(first.GetFailureCount(), 0) << "a cancelled pull is no failure";
}

// A cancel made as soon as a check on demand has been started belongs to that transaction,
// however late its thread begins and whatever the transaction before it does as it ends. The
// new one waits in its pull until the cancel is in, so that it cannot have passed its steps.
TEST_F(MailTransactionTest, ACancelRightAfterTheStartOnDemandStopsThatTransaction)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "Block", 2);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ClearJournal();
        SetControl("Fetch", "Release", 1);
        std::thread before([this] { Transaction(); }); // ends while the next one starts
        const bool pulled = WaitForJournal("Fetch Shutdown");
        SetControl("Fetch", "Release", 0);
        // Refused while the one before runs: tried until it takes, the moment that one lets go.
        while (pulled && !Pull()->StartOnDemand()) {
        }
        Pull()->Cancel();
        SetControl("Fetch", "Release", 1);
        before.join();
        ASSERT_TRUE(pulled);
        for (int i = 0; i < 2000 && (JournalStartingWith("Console ShowStatus 0").size() < 2 || Pull()->IsRunning()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(Pull()->IsRunning());
        EXPECT_EQ(JournalStartingWith("Console ShowStatus 0").size(), 2u);
        EXPECT_EQ(JournalStartingWith("MessageDriver Run").size(), 1u) << "only the one before went on";
    }
}

TEST_F(MailTransactionTest, NoEnabledAccountStillRunsTheSteps)
{
    AddAccount("mail.example", "alice", "secret", false);
    Transaction();
    EXPECT_TRUE(JournalStartingWith("Fetch").empty());
    EXPECT_EQ(JournalStartingWith("MessageDriver Run").size(), 1u);
    EXPECT_EQ(JournalStartingWith("RuleEngine Run").size(), 1u);
    EXPECT_EQ(JournalStartingWith("PrintWorker Run").size(), 1u);
    EXPECT_EQ(LogLinesWith(m_install, "No new messages").size(), 1u);
    EXPECT_EQ(JournalStartingWith("Console SetStatus Checking for new messages...").size(), 1u);
    EXPECT_EQ(qv::test::MachineString("Software\\Zantor\\Quorvex\\Services", "LastCheck"), "<none>")
        << "LastCheck tells when a plug-in last pulled";
}

TEST_F(MailTransactionTest, NewMailIsNotReportedAsNoNewMessagesAndLastCheckIsWritten)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "NewMail", 1);
    Transaction();
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages mail.example alice").size(), 1u);
    EXPECT_TRUE(LogLinesWith(m_install, "No new messages").empty());
    HKEY key = nullptr;
    char text[64] = {};
    DWORD size = sizeof text - 1;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services", 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegQueryValueExA(key, "LastCheck", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d:\d\d:\d\d [AP]M \d\d-[A-Z][a-z]{2}-\d{4})"))) << text;
}

TEST_F(MailTransactionTest, AnUpgradeServerThatTricklesDelaysTheMailByAtMostTheCheckLimit)
{
    // The description comes one byte a second: no time-out of the transfer ever fires.
    const std::string www = qv::test::MakeTempDir("www");
    qv::test::WriteFile(www + "/WebUpgrade.ini", "[GlobalInfo]\nDescription=" + std::string(200, 'x') + "\n");
    qv::test::WriteFile(www + "/WebUpgrade.ini.trickle", "1");
    qv::test::UpgradeHttpServer server(www, www + ".requests");
    ASSERT_NE(server.Port(), 0);
    qv::test::SetMachineString("Software\\Zantor\\Quorvex\\Upgrade", "IniUrl", server.BaseUrl() + "/WebUpgrade.ini");
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "NewMail", 1);

    const auto start = std::chrono::steady_clock::now();
    Transaction();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, kUpgradeLimitMs / 1000.0 - 0.5); // the upgrade check did run
    EXPECT_LT(seconds, kUpgradeLimitMs / 1000.0 + 5);
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages mail.example alice").size(), 1u);
    EXPECT_EQ(LogLinesWith(m_install, "The upgrade check was stopped: it did not end within 3 seconds").size(), 1u);
}

TEST(LastCheckFormatTest, EnglishNamesAndTwelveHourClock)
{
    struct Case {
        int hour, minute, second, day, month, year;
        const char* expected;
    };
    const Case cases[] = {
        {8, 5, 12, 15, 11, 2026, "08:05:12 AM 15-Dec-2026"},
        {0, 0, 0, 1, 0, 2027, "12:00:00 AM 01-Jan-2027"},
        {12, 30, 0, 29, 1, 2028, "12:30:00 PM 29-Feb-2028"},
        {23, 59, 59, 31, 6, 2026, "11:59:59 PM 31-Jul-2026"},
    };
    for (const Case& c : cases) {
        std::tm tm{};
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        tm.tm_sec = c.second;
        tm.tm_mday = c.day;
        tm.tm_mon = c.month;
        tm.tm_year = c.year - 1900;
        EXPECT_EQ(qv::host::FormatLastCheck(tm), c.expected);
    }
}

// ---- The dial guard, over the scripted Remote Access library ----

class DialTransactionTest : public MailTransactionTest {
protected:
    void SetUp() override
    {
        // The service object's dial-up manager loads Remote Access when it is made.
        HostFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CUtility::DestroyProcessUtility();
        m_script = qv::test::MakeTempDir("ras") + "/script";
        setenv("QUORVEX_RAS_SCRIPT", m_script.c_str(), 1);
        SetDun("RasLibrary", QV_SCRIPTED_RAS);
        SetDunDword("RedialSeconds", 0);
        SetDunDword("RedialAttempts", 0);
        AddAccount("mail.example", "alice", "secret");
    }
    // Writes the script, makes the service object and starts the host.
    void Start(const std::string& script)
    {
        qv::test::WriteFile(m_script, script);
        m_utility = CUtility::CreateProcessUtility();
        ASSERT_TRUE(m_utility->GetDialupMgr()->IsInstalled());
        ASSERT_EQ(m_utility->GetDialupMgr()->put_ChosenProfile("Office", "dialpw"), 1);
        qv::resources::SetMessageBoxLogger([this](const std::string& caption, const std::string& text) {
            std::lock_guard lock(m_boxLock);
            m_boxes.push_back(caption + ": " + text);
        });
        StartHost();
    }
    std::string Calls() { return qv::test::ReadFile(m_script + ".calls"); }
    static void SetDun(const char* name, const std::string& value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\DUN", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }
    static void SetDunDword(const char* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\DUN", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }

    std::string m_script;
};

TEST_F(DialTransactionTest, DialsPullsAndHangsUp)
{
    Start("entry Office\npassword dialpw\ndial connected\n");
    Transaction();
    EXPECT_EQ(Calls(), "dial Office\nhangup Office\n");
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages").size(), 1u);
    EXPECT_EQ(Pull()->GetPullFailed(), 0);
}

TEST_F(DialTransactionTest, ADialUpErrorSetsPullFailedAndPullsNothing)
{
    Start("entry Office\npassword dialpw\ndial fail:678\n");
    Transaction();
    EXPECT_TRUE(JournalStartingWith("Fetch").empty());
    EXPECT_EQ(Pull()->GetPullFailed(), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(JournalStartingWith("MessageDriver Run").empty());
}

TEST_F(DialTransactionTest, ACancelledDialEndsQuietlyAndDoesNotStopTheNextTransaction)
{
    Start("entry Office\npassword dialpw\ndial pending connected\n");
    std::thread canceller([this] {
        for (int i = 0; i < 500 && Calls().find("dial Office") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m_utility->CancelAll();
    });
    Transaction();
    canceller.join();
    EXPECT_TRUE(JournalStartingWith("Fetch").empty());
    EXPECT_EQ(Pull()->GetPullFailed(), 0);
    EXPECT_TRUE(Boxes().empty());

    Transaction();
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages").size(), 1u) << "a cancel left over stops nothing";
}

} // namespace
} // namespace hosttest
