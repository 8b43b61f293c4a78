// The relay killed (SIGKILL) in the middle of a mail transaction and started again: while it
// receives a large message from a mail server that has slowed down, the next transaction leaves
// every message exactly once for the mail program, and the mail server deleted nothing that was
// not stored first; while it parses, every message is stored once all the same, and no part file
// stays behind that no row names. And a relay started again behind a man in the middle who
// removes STLS from a server that carried the log-on over TLS before keeps the password. A relay
// closed in the middle of an HTML print leaves no process of the print running.

#include "HoldingPopProxy.h"
#include "HostTestSupport.h"
#include "MainRoadMail.h"
#include "PrintedJobs.h"
#include "RelayFixture.h"
#include "StoreRows.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "platform/testsupport/ProcessTree.h"
#include "platform/testsupport/SilentServer.h"
#include "printing/printworker/tests/PrintWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace mainroad {
namespace {

using namespace std::chrono_literals;

// The relay's log lines of its POP3 client, in order: "Sending: RETR n" for each message asked
// for, "Filename: <file>" for each message stored (its file and its row), in the order they were
// asked for (a batch of them at a time), and "Sending: DELE n". Every DELE must name a message
// stored before it, in the same session or an earlier one (nothing was expunged in between, so
// the numbers stay the same).
void ExpectDeletedOnlyWhenStored(const std::string& log)
{
    std::set<long> stored;
    std::deque<long> retrieving; // asked for in this session, not stored yet
    std::size_t deletes = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::size_t retr = line.find("Sending: RETR ");
        const std::size_t dele = line.find("Sending: DELE ");
        if (line.find("Sending: USER ") != std::string::npos) {
            retrieving.clear(); // a new session: what the last one did not store is asked for again
        } else if (retr != std::string::npos) {
            retrieving.push_back(std::stol(line.substr(retr + 14)));
        } else if (line.find("\tFilename: ") != std::string::npos) {
            ASSERT_FALSE(retrieving.empty()) << "stored without being asked for: " << line;
            stored.insert(retrieving.front());
            retrieving.pop_front();
        } else if (dele != std::string::npos) {
            ++deletes;
            EXPECT_EQ(stored.count(std::stol(line.substr(dele + 14))), 1u) << "deleted before it was stored: " << line;
        }
    }
    EXPECT_GT(deletes, 0u);
}

// Dovecot's log line for each session's end, in order ("Logged out" after QUIT, "Connection
// closed" without one).
std::vector<std::string> SessionEnds(const std::string& log)
{
    std::vector<std::string> ends;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("pop3(") != std::string::npos && line.find("Disconnected") != std::string::npos)
            ends.push_back(line);
    return ends;
}

// A message with an attachment larger than a part may keep in memory: it is decoded straight
// into its body file, so its parse shows in the Body folder while it runs.
TestMail AttachmentMail(const std::string& tag, int number, std::size_t megabytes)
{
    TestMail mail;
    mail.label = "attachment " + std::to_string(number);
    mail.marker = "attachment-" + std::to_string(number) + "-" + tag;
    pw_test::MailHeader header;
    header.from = "Archive <archive@example.net>";
    header.to = "alice@example.org";
    header.subject = "Archive " + std::to_string(number);
    std::string data(megabytes << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 13);
    mail.text = pw_test::MailWithAttachment(header, "The archive is attached.\n" + mail.marker,
                                            "application/octet-stream", "archive.bin", data);
    return mail;
}

// The names of the files of the Body folder that no EMailContent row names.
std::set<std::string> UnnamedPartFiles(const std::string& body)
{
    std::set<std::string> files;
    for (const std::string& name : qv::test::FilesIn(body))
        files.insert(name);
    if (files.empty())
        return files;
    CDBConnection connection;
    CDBStatement query(&connection);
    if (!query.Execute("select data from EMailContent"))
        return {};
    while (query.Fetch()) {
        std::string path;
        query.GetText(1, &path);
        files.erase(std::filesystem::path(path).filename().string());
    }
    return files;
}

// Waits until the Body folder holds a file that no row names and that is not one of left (what
// an earlier run left, which the start-up removes): a part of a parse that has not been
// committed.
bool WaitForUncommittedPartFile(const std::string& body, const std::set<std::string>& left,
                                std::chrono::seconds timeout)
{
    for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
        if (!qv::test::FilesIn(body).empty()) {
            for (const std::string& name : UnnamedPartFiles(body))
                if (left.count(name) == 0)
                    return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The EMailHeader rows of each message.
std::map<long, long> HeaderRowsPerMessage()
{
    std::map<long, long> counts;
    CDBConnection connection;
    CDBStatement query(&connection);
    if (query.Execute("select msgID, count(*) from EMailHeader group by msgID")) {
        while (query.Fetch()) {
            long id = 0, count = 0;
            query.GetLong(1, &id);
            query.GetLong(2, &count);
            counts[id] = count;
        }
    }
    return counts;
}

// The Warning of a mail server that offers no STLS, as the proxy's Dovecot does.
constexpr const char* kClearPassword = "does not offer STLS: the password goes over the network unencrypted.";

struct HeldPrint;

class RelayFaultTest : public RelayFixture {
protected:
    void KillInHeldPrint(HeldPrint* held);
    // Kills the relay once the held print command has run runs times in all.
    void KillOnceRun(const HeldPrint& held, std::size_t runs);

    // The names of the files in the installation's Messages/Incoming.
    std::set<std::string> IncomingFiles() const
    {
        const std::vector<std::string> names = qv::test::FilesIn(m_install.Path("Messages/Incoming"));
        return {names.begin(), names.end()};
    }

    void SetUp() override
    {
        std::string why;
        if (!m_slowServer.Start(&why))
            GTEST_SKIP() << why;
        // The proxy holds a RETR's reply back only when it can read the commands: no TLS.
        Prepare(qv::test::Backend::Sqlite, HoldingPopProxy::kAddress, false);
    }

    // Starts the relay, has it check mail and kills it (SIGKILL) in the middle of a parse: once a
    // part file of the Body folder shows a parse that has not been committed. After a kill the
    // relay finishes the parse as it starts, before any check: the folder is watched from the
    // relay's start on, and a part file the last kill left is no sign of this run's parse.
    void KillWhileParsing(const std::string& body)
    {
        const std::vector<std::string> files = qv::test::FilesIn(body);
        const std::set<std::string> left(files.begin(), files.end());
        const std::vector<MessageRow> rows = MessageRows();
        const bool leftToParse =
            std::any_of(rows.begin(), rows.end(), [](const MessageRow& row) { return row.state == 1; });
        m_relay = std::make_unique<hosttest::ChildProcess>(m_install.StartCommand());
        ASSERT_TRUE(m_relay->Started());
        if (!leftToParse) {
            ASSERT_TRUE(m_install.WaitRunning(30s)) << m_install.LogText();
            ASSERT_EQ(m_install.Qvctl("checkmail"), 0);
        }
        ASSERT_TRUE(WaitForUncommittedPartFile(body, left, 120s)) << m_install.LogText();
        m_relay->Signal(SIGKILL);
        EXPECT_EQ(m_relay->WaitExit(10s), 128 + SIGKILL);
    }

    HoldingPopProxy m_slowServer{qv::test::DovecotPeer::kAddress};
};

TEST_F(RelayFaultTest, AKilledRelayLosesNothingAndFetchesNothingTwice)
{
    const std::vector<TestMail> mail = {ShortMail(m_tag, 1), ShortMail(m_tag, 2), LargeMail(m_tag, 256),
                                        ShortMail(m_tag, 3)};
    Deliver(mail);
    m_slowServer.HoldRetrAfter(16 * 1024);
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(m_install.Qvctl("checkmail"), 0);
    ASSERT_TRUE(m_slowServer.WaitHeld(60s)) << m_install.LogText();

    // In the middle of receiving the large message, once the server kept the relay waiting long
    // enough for it to store the messages before.
    EXPECT_TRUE(m_install.WaitForLog("\tFilename: ", 2, 30s)) << "the messages before the large one were stored";
    const std::size_t storedBeforeKill = m_install.LogLinesWith("\tFilename: ").size();
    m_relay->Signal(SIGKILL);
    EXPECT_EQ(m_relay->WaitExit(10s), 128 + SIGKILL);
    EXPECT_EQ(MessageRows().size(), storedBeforeKill);
    EXPECT_EQ(m_dovecot.CountMessages(kUser), static_cast<int>(mail.size())) << "without a QUIT nothing is deleted";
    EXPECT_GT(IncomingFiles().size(), storedBeforeKill) << "the large message's part file is left";

    m_slowServer.Release();
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    CheckMailNow(1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 0);

    // Every message exactly once, as it was sent.
    ASSERT_TRUE(WaitForCount(m_local, static_cast<int>(mail.size()), 30)) << PoplibCount(m_local);
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(mail, false)) << why;
    std::set<std::string> rowFiles;
    for (const MessageRow& row : MessageRows()) {
        EXPECT_EQ(row.state, 4) << row.path;
        rowFiles.insert(row.path.substr(row.path.find_last_of('/') + 1));
    }
    // The start-up removed what the killed relay left: every file left belongs to a row.
    EXPECT_EQ(IncomingFiles(), rowFiles);

    ExpectDeletedOnlyWhenStored(m_install.LogText());
    const std::vector<std::string> ends = SessionEnds(m_dovecot.LogText());
    ASSERT_EQ(ends.size(), 2u) << m_dovecot.LogText();
    EXPECT_NE(ends[0].find("Connection closed"), std::string::npos) << "the killed relay sent no QUIT: " << ends[0];
    EXPECT_NE(ends[1].find("Logged out"), std::string::npos) << ends[1];
    const std::string all = std::to_string(mail.size());
    EXPECT_NE(ends[1].find("del=" + all + "/" + all), std::string::npos) << "everything deleted once stored: " << ends[1];
    EXPECT_EQ(CloseRelay(), 0);
    ExpectNoErrorLogged({kClearPassword});
}

TEST_F(RelayFaultTest, ARelayKilledWhileParsingStoresEveryMessageOnceAndLeavesNoPartFile)
{
    const std::vector<TestMail> mail = {AttachmentMail(m_tag, 1, 16), ShortMail(m_tag, 1),
                                        AttachmentMail(m_tag, 2, 16), ShortMail(m_tag, 2)};
    Deliver(mail);
    const std::string body = m_install.Path("Messages/Body");

    // Killed three times in the middle of a parse: the first time after the mail was taken off
    // the server, then each time the relay has started again and parses what is still new.
    constexpr int kKills = 3;
    int leftBehind = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        ASSERT_NO_FATAL_FAILURE(KillWhileParsing(body));
        leftBehind += UnnamedPartFiles(body).empty() ? 0 : 1;
    }
    EXPECT_GT(leftBehind, 0) << "a kill came before a parse was committed";
    ASSERT_TRUE(m_install.LogLinesWith("---- Pop transaction and mail processing complete").empty())
        << "every kill came in the middle of a transaction";

    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    CheckMailNow(1);
    ASSERT_FALSE(HasFatalFailure());

    // One header row for each message, every part file named by a row, and what the kills left
    // behind was removed and logged.
    const std::vector<MessageRow> rows = MessageRows();
    ASSERT_EQ(rows.size(), mail.size());
    const std::map<long, long> headers = HeaderRowsPerMessage();
    for (const MessageRow& row : rows) {
        EXPECT_EQ(row.state, 4) << row.path;
        EXPECT_EQ(headers.count(row.id) ? headers.at(row.id) : 0, 1) << row.path;
    }
    EXPECT_EQ(RowCount("EMailContent"), 6) << "text and attachment, and one text part each";
    EXPECT_TRUE(UnnamedPartFiles(body).empty()) << testing::PrintToString(UnnamedPartFiles(body));
    EXPECT_EQ(qv::test::FilesIn(body).size(), 6u);
    EXPECT_GE(m_install.LogLinesWith("a part file that no stored message names").size(),
              static_cast<std::size_t>(leftBehind));

    // The mail program gets every message once, as it was sent.
    ASSERT_TRUE(WaitForCount(m_local, static_cast<int>(mail.size()), 30)) << PoplibCount(m_local);
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(mail, false)) << why;
    EXPECT_EQ(CloseRelay(), 0);
}

TEST_F(RelayFaultTest, AMessageWhoseParseTheRelayNeverOutlivesGoesToTheMailProgramUnparsed)
{
    const std::vector<TestMail> mail = {AttachmentMail(m_tag, 1, 16), ShortMail(m_tag, 1)};
    Deliver(mail);
    const std::string body = m_install.Path("Messages/Body");

    // Killed four times while it parses the first message (messages are parsed in the order they
    // were stored; that one's large part shows in the Body folder while it is parsed).
    for (int kill = 0; kill < 4; ++kill)
        ASSERT_NO_FATAL_FAILURE(KillWhileParsing(body));
    EXPECT_TRUE(m_install.LogLinesWith("was being parsed when the relay ended").empty());

    // The next transaction sets it aside, logs it, and parses the other.
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    CheckMailNow(1);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<MessageRow> rows = MessageRows();
    ASSERT_EQ(rows.size(), mail.size());
    const std::map<long, long> headers = HeaderRowsPerMessage();
    for (const MessageRow& row : rows)
        EXPECT_EQ(row.state, 4) << row.path;
    EXPECT_EQ(headers.count(rows[0].id), 0u) << "the message that ended the relay is not parsed";
    EXPECT_EQ(headers.count(rows[1].id) ? headers.at(rows[1].id) : 0, 1);
    const std::vector<std::string> errors = m_install.LogLinesWith("\tMessage " + std::to_string(rows[0].id) + " (");
    ASSERT_EQ(errors.size(), 1u) << m_install.LogText();
    EXPECT_NE(errors[0].find("Error      Msg Parse"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(rows[0].path + ") was being parsed when the relay ended, 4 times; it goes to the mail "
                                            "program unparsed."),
              std::string::npos)
        << errors[0];

    // The mail program gets both, as they were sent.
    ASSERT_TRUE(WaitForCount(m_local, static_cast<int>(mail.size()), 30)) << PoplibCount(m_local);
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(mail, false)) << why;
    EXPECT_EQ(CloseRelay(), 0);
}

// Three messages, every one printed, the second with an attachment whose print command notes each
// of its runs and then waits while the hold file exists.
struct HeldPrint {
    std::string folder = qv::test::MakeTempDir("slowprint");
    std::string marker = folder + "/printed";
    std::string hold = folder + "/hold";
    std::vector<TestMail> mail;
    int lastJob = 0;

    HeldPrint() { qv::test::WriteFile(hold, ""); }
    ~HeldPrint() { unsetenv("MAILCAPS"); }
    // How often the print command ran.
    std::size_t Runs() const
    {
        std::istringstream printed(qv::test::ReadFile(marker));
        std::size_t runs = 0;
        for (std::string line; std::getline(printed, line);)
            ++runs;
        return runs;
    }
    // How many print jobs showed each message's text since the mail was delivered.
    std::vector<int> Jobs() const
    {
        std::vector<int> jobs(mail.size());
        for (const PrintedJob& job : JobsAfter(lastJob, 60s))
            for (std::size_t i = 0; i < mail.size(); ++i)
                jobs[i] += job.text.find(mail[i].marker) != std::string::npos ? 1 : 0;
        return jobs;
    }
};

// Delivers the mail of held, starts the relay, has it check mail and kills it once the held print
// command has run.
void RelayFaultTest::KillInHeldPrint(HeldPrint* held)
{
    const std::string script = held->folder + "/slowprint.sh";
    qv::test::WriteFile(script, "#!/bin/sh\necho \"$1\" >> " + held->marker + "\nwhile [ -e " + held->hold +
                                    " ]; do sleep 0.1; done\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    qv::test::WriteFile(held->folder + "/mailcap", "application/x-quorvex-slow; cat %s; print=" + script + " %s\n");
    setenv("MAILCAPS", (held->folder + "/mailcap").c_str(), 1);
    std::string why;
    ASSERT_TRUE(m_install.Import("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\RuleEngine]\n"
                                 "\"PrintFlag\"=hex:01\n",
                                 &why))
        << why;
    held->mail = {ShortMail(m_tag, 1), ShortMail(m_tag, 2), ShortMail(m_tag, 3)};
    pw_test::MailHeader header;
    header.subject = "Slow to print";
    held->mail[1].text = pw_test::MailWithAttachment(header, "See the attachment.\n" + held->mail[1].marker,
                                                     "application/x-quorvex-slow", "slow.bin", "slow\n");
    for (TestMail& message : held->mail)
        message.printedJobs = {{message.marker}}; // every message prints ("PRN: " in its subject)
    Deliver(held->mail);
    held->lastJob = LastJobId();
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(m_install.Qvctl("checkmail"), 0);
    ASSERT_NO_FATAL_FAILURE(KillOnceRun(*held, 1));
}

void RelayFaultTest::KillOnceRun(const HeldPrint& held, std::size_t runs)
{
    for (int i = 0; i < 1200 && held.Runs() < runs; ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(held.Runs(), runs) << m_install.LogText();
    m_relay->Signal(SIGKILL);
    EXPECT_EQ(m_relay->WaitExit(10s), 128 + SIGKILL);
}

// A relay killed while it prints, with one message printed and the next one's attachment in its
// print command: at its next start it finishes the print step at once, without waiting for a
// check, and the mail program gets every message. Only the message the kill found in hand prints
// again (its text and its attachment's print command); the one printed before it moved on as its
// job went to the printer, and prints once.
TEST_F(RelayFaultTest, ARelayKilledWhilePrintingFinishesThePrintStepAtItsNextStart)
{
    HeldPrint held;
    ASSERT_NO_FATAL_FAILURE(KillInHeldPrint(&held));
    std::remove(held.hold.c_str()); // the print command the killed relay left ends; the next returns at once
    const std::vector<MessageRow> rows = MessageRows();
    ASSERT_EQ(rows.size(), held.mail.size());
    EXPECT_EQ(rows[0].state, 4) << "printed before the kill: moved on";
    EXPECT_EQ(rows[1].state, 3) << "in hand: prints again";
    EXPECT_EQ(rows[2].state, 3) << "not reached";

    // No check is asked for: the start finishes the print step.
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForCount(m_local, static_cast<int>(held.mail.size()), 60)) << m_install.LogText();
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(held.mail, false)) << why;
    for (const MessageRow& row : MessageRows())
        EXPECT_EQ(row.state, 4) << row.path;
    EXPECT_EQ(held.Runs(), 2u) << "the attachment whose print the kill interrupted prints again";
    EXPECT_EQ(held.Jobs(), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(m_install.LogLinesWith("Finishing the processing of 2 message(s) that the last run of Quorvex left "
                                     "undone.")
                  .size(),
              1u)
        << m_install.LogText();
    EXPECT_TRUE(m_install.LogLinesWith("No messages to print").empty()) << m_install.LogText();
    EXPECT_EQ(m_install.LogLinesWith("Checking for new messages").size(), 1u) << "no check since the start";
    EXPECT_EQ(CloseRelay(), 0);
}

// The relay with the mail server itself (Dovecot), without TLS.
class RelayPrintTest : public RelayFixture {
protected:
    void SetUp() override { Prepare(qv::test::Backend::Sqlite, qv::test::DovecotPeer::kAddress, false); }
};

// A relay closed while HtmlPrinter prints a web page (an Internet shortcut) whose server never
// answers: the close ends the print with every process of it, the print account's browser
// included, and the relay ends as closed, at once.
TEST_F(RelayPrintTest, ARelayClosedDuringAnHtmlPrintLeavesNoProcessOfThePrint)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a relay run by root prints HTML as the print account";
    // The print account runs HtmlPrinter from the installation folder: the folders above it let
    // others in, as /opt/quorvex does.
    ASSERT_EQ(chmod(qv::test::TestDir().c_str(), 0711), 0);
    ASSERT_EQ(chmod(m_install.Path("").c_str(), 0755), 0);
    const qv::test::SilentServer server;
    ASSERT_NE(server.Port(), 0);
    std::string why;
    ASSERT_TRUE(m_install.Import("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\RuleEngine]\n"
                                 "\"PrintFlag\"=hex:01\n",
                                 &why))
        << why;
    std::vector<TestMail> mail = {ShortMail(m_tag, 1)};
    pw_test::MailHeader header;
    header.subject = "A page to print";
    mail[0].text = pw_test::MailWithAttachment(header, "See the page.\n" + mail[0].marker, "application/x-mswinurl",
                                               "page.url",
                                               "[InternetShortcut]\r\nURL=http://127.0.0.1:" +
                                                   std::to_string(server.Port()) + "/silent.htm\r\n");
    Deliver(mail);
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(m_install.Qvctl("checkmail"), 0);
    std::vector<pid_t> processes;
    ASSERT_TRUE(qv::test::WaitForProgramBelow(m_relay->Pid(), "QtWebEngineProcess", 120s, &processes))
        << "the print account's browser loads the page\n" << m_install.LogText();
    std::this_thread::sleep_for(1s); // the browser starts the rest of its processes
    processes = qv::test::ProcessesBelow(m_relay->Pid());

    const auto closing = std::chrono::steady_clock::now();
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 20s);
    std::vector<std::string> left;
    for (pid_t pid : qv::test::StillRunningAfter(processes, 5s))
        left.push_back(std::to_string(pid) + " " + qv::test::ProgramOf(pid));
    EXPECT_EQ(left, std::vector<std::string>()) << "of " << processes.size() << " processes of the print";
    EXPECT_EQ(m_install.LogLinesWith("Printing cancelled during message ID").size(), 1u) << m_install.LogText();
}

// A message during whose print the relay ends at every start (here its attachment's print
// command, which never returns before the kill) does not keep the relay in a loop: after the
// second end in a row it is set aside, named in an Error, and reaches the mail program unprinted;
// the message after it prints.
TEST_F(RelayFaultTest, AMessageDuringWhosePrintTheRelayEndsTwiceInARowIsSetAside)
{
    HeldPrint held;
    ASSERT_NO_FATAL_FAILURE(KillInHeldPrint(&held));
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(KillOnceRun(held, 2));
    std::remove(held.hold.c_str());

    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForCount(m_local, static_cast<int>(held.mail.size()), 60)) << m_install.LogText();
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(held.mail, false)) << why;
    const std::vector<MessageRow> rows = MessageRows();
    ASSERT_EQ(rows.size(), held.mail.size());
    for (const MessageRow& row : rows)
        EXPECT_EQ(row.state, 4) << row.path;
    EXPECT_EQ(held.Runs(), 2u) << "not a third time";
    EXPECT_EQ(held.Jobs(), (std::vector<int>{1, 2, 1}));
    const std::vector<std::string> setAside = m_install.LogLinesWith(
        "\tMessage " + std::to_string(rows[1].id) +
        " from Ann Example (ann@example.com), \"Slow to print\", is not printed: Quorvex ended twice in a row while printing it.");
    ASSERT_EQ(setAside.size(), 1u) << m_install.LogText();
    EXPECT_EQ(setAside[0].compare(18, 6, "Error "), 0) << setAside[0];
    EXPECT_EQ(CloseRelay(), 0);
}

// The mail server at the proxy's address, with STLS and a certificate for that address.
class RelayStlsStrippedTest : public RelayFixture {
protected:
    void SetUp() override
    {
        std::string why;
        if (!m_proxy.Start(&why))
            GTEST_SKIP() << why;
        Prepare(qv::test::Backend::Sqlite, HoldingPopProxy::kAddress, true);
    }

    int CheckMailAndWait() const
    {
        return qv::test::RunProgram({m_install.Path("qvctl"), "checkmail", "--wait"});
    }

    std::size_t DovecotLogOns() const
    {
        const std::string log = m_dovecot.LogText();
        std::size_t count = 0;
        for (std::size_t at = log.find("Login: user=<"); at != std::string::npos; at = log.find("Login: user=<", at + 1))
            ++count;
        return count;
    }

    HoldingPopProxy m_proxy{qv::test::DovecotPeer::kAddress};
};

// What the relay learnt before its restart holds after it: the server that carried the log-on
// over TLS and now offers no STLS gets neither the user name nor the password, the check fails
// with an Error that says why, the tray shows the check as failed ("PullFailed"), and the mail
// stays on the server.
TEST_F(RelayStlsStrippedTest, AfterARestartAServerWithoutStlsNoLongerGetsThePassword)
{
    Deliver({ShortMail(m_tag, 1)});
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(CheckMailAndWait(), 0) << m_install.LogText();
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 0);
    ASSERT_EQ(CloseRelay(), 0);
    for (auto end = std::chrono::steady_clock::now() + 10s; DovecotLogOns() == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(50ms); // Dovecot's log process writes a little later
    ASSERT_EQ(DovecotLogOns(), 1u) << m_dovecot.LogText();
    EXPECT_NE(m_dovecot.LogText().find(", TLS"), std::string::npos) << m_dovecot.LogText();

    m_proxy.RemoveStls();
    Deliver({ShortMail(m_tag, 2)});
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(CheckMailAndWait(), 3);
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 1);
    const std::vector<std::string> refused = m_install.LogLinesWith(
        "The secure connection to the mail server 127.0.0.4 failed: it no longer offers STLS, which it offered before. "
        "The password was not sent.");
    ASSERT_EQ(refused.size(), 1u) << m_install.LogText();
    EXPECT_EQ(refused[0].compare(18, 6, "Error "), 0) << refused[0];
    EXPECT_TRUE(m_install.LogLinesWith(kClearPassword).empty());
    std::string pullSchedule;
    ASSERT_EQ(qv::test::RunProgram({m_install.Path("qvregedit"), "export", "-",
                                    "HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Schedule\\PullEmail"},
                                   {}, &pullSchedule),
              0);
    EXPECT_NE(pullSchedule.find("\"PullFailed\"=dword:00000001"), std::string::npos) << pullSchedule;
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_EQ(DovecotLogOns(), 1u) << m_dovecot.LogText();
    EXPECT_EQ(m_install.LogText().find(kPassword), std::string::npos);
}

} // namespace
} // namespace mainroad
