// The POP3 fetcher against a real mail server: a private Dovecot on 127.0.0.2:110.

#include "interfaces/Guids.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/com/Com.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/DovecotPeer.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

using qv::test::DovecotPeer;
using qv::test::Pull;
using qv::test::Sorted;
using qv::test::PullResult;
using qv::test::StoredContents;
using qv::test::StoredPaths;

namespace {

const std::string kUser = "alice";
const std::string kPassword = "Wonder-land.42";

const std::string kPlain = "From: Ann <ann@example.com>\n"
                           "To: Alice <alice@example.com>\n"
                           "Subject: Plain text\n"
                           "Date: Mon, 1 Jan 2024 10:00:00 +0000\n"
                           "Message-ID: <plain.1@example.com>\n"
                           "\n"
                           "Hello Alice,\n"
                           "this is a plain message.\n";

const std::string kMultipart = "From: Bob <bob@example.com>\n"
                               "To: Alice <alice@example.com>\n"
                               "Subject: Report attached\n"
                               "Date: Mon, 1 Jan 2024 11:00:00 +0000\n"
                               "Message-ID: <multi.2@example.com>\n"
                               "MIME-Version: 1.0\n"
                               "Content-Type: multipart/mixed; boundary=\"=-=b0und=-=\"\n"
                               "\n"
                               "--=-=b0und=-=\n"
                               "Content-Type: text/plain; charset=us-ascii\n"
                               "\n"
                               "The report is attached.\n"
                               "--=-=b0und=-=\n"
                               "Content-Type: application/octet-stream; name=\"report.bin\"\n"
                               "Content-Transfer-Encoding: base64\n"
                               "Content-Disposition: attachment; filename=\"report.bin\"\n"
                               "\n"
                               "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\n"
                               "MDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5f\n"
                               "--=-=b0und=-=--\n";

const std::string kDotted = "From: Carl <carl@example.com>\n"
                            "To: Alice <alice@example.com>\n"
                            "Subject: Dots\n"
                            "Date: Mon, 1 Jan 2024 12:00:00 +0000\n"
                            "Message-ID: <dots.3@example.com>\n"
                            "\n"
                            ".this line starts with a dot\n"
                            ".\n"
                            "..two dots\n"
                            "end\n";

class PopDovecotTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_START_TEST_DATABASE(m_db);
        qv::test::SetLeaveOnServer(false);
        qv::test::KeepWholeLog();
        m_dovecot.AddUser(kUser, kPassword);
        for (const std::string* text : {&kPlain, &kMultipart, &kDotted})
            m_dovecot.Deliver(kUser, *text);
        std::string why;
        if (!m_dovecot.Start(&why))
            GTEST_SKIP() << why;
        // What Dovecot sends for RETR, read by a client that is not ours.
        for (int n = 1; n <= 3; ++n)
            m_sent.push_back(m_dovecot.RetrieveRaw(kUser, kPassword, n));
        ASSERT_TRUE(std::none_of(m_sent.begin(), m_sent.end(), [](const std::string& s) { return s.empty(); }));
        m_logStart = qv::test::ModuleLogSize();
    }

    // What the session's log gained since the test started.
    std::string Log() const { return qv::test::ModuleLogSince(m_logStart); }

    PullResult PullMail(const std::string& password = kPassword, const std::string& server = DovecotPeer::kAddress)
    {
        qv::test::DepotPtr depot = qv::test::MakeDepot();
        return Pull(depot.get(), server, kUser, password, 1);
    }

    qv::test::TestDatabase m_db;
    DovecotPeer m_dovecot;
    std::vector<std::string> m_sent;
    std::size_t m_logStart = 0;
};

} // namespace

TEST_F(PopDovecotTest, PullStoresEachMessageAsDovecotSentItAndTheNextPullNothing)
{
    PullResult first = PullMail();
    EXPECT_EQ(first.hr, S_OK);
    EXPECT_EQ(first.newMail, 1);
    EXPECT_EQ(first.status, ServerStatusNoError);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted(m_sent)); // byte for byte, state 1, type 1
    EXPECT_NE(m_sent[2].find("\r\n..this line starts with a dot\r\n..\r\n...two dots\r\n"), std::string::npos);
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 0);

    PullResult second = PullMail();
    EXPECT_EQ(second.hr, S_OK);
    EXPECT_EQ(second.newMail, 0);
    EXPECT_EQ(StoredPaths(1).size(), 3u);

    const std::string log = Log();
    EXPECT_NE(log.find("PASS ********"), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos) << "the password is in the log";
}

TEST_F(PopDovecotTest, LeaveOnServerKeepsTheMessagesThereWithoutFetchingThemAgain)
{
    qv::test::SetLeaveOnServer(true);
    EXPECT_EQ(PullMail().hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted(m_sent));
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 3);

    PullResult again = PullMail();
    EXPECT_EQ(again.hr, S_OK);
    EXPECT_EQ(again.newMail, 0);
    EXPECT_EQ(StoredPaths(1).size(), 3u);
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 3);

    // Turned off: the messages already stored are deleted there, not fetched (nor printed) again.
    qv::test::SetLeaveOnServer(false);
    PullResult off = PullMail();
    EXPECT_EQ(off.hr, S_OK);
    EXPECT_EQ(off.newMail, 0);
    EXPECT_EQ(StoredPaths(1).size(), 3u);
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 0);
}

TEST_F(PopDovecotTest, FailuresGiveTheirStatus)
{
    PullResult wrongPassword = PullMail("not-" + kPassword);
    EXPECT_EQ(wrongPassword.hr, HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD));
    EXPECT_EQ(wrongPassword.status, ServerStatusLogonRefused);

    PullResult unknownHost = PullMail(kPassword, "no-such-host.invalid");
    EXPECT_EQ(unknownHost.hr, HRESULT_FROM_WIN32(WSAHOST_NOT_FOUND));
    EXPECT_EQ(unknownHost.status, ServerStatusUnreachable);

    qv::test::DepotPtr refused = qv::test::MakeDepot(1); // nothing listens on port 1
    PullResult refusedPort = Pull(refused.get(), DovecotPeer::kAddress, kUser, kPassword, 1);
    EXPECT_EQ(refusedPort.hr, HRESULT_FROM_WIN32(WSAECONNREFUSED));
    EXPECT_EQ(refusedPort.status, ServerStatusNetworkError);

    EXPECT_TRUE(StoredPaths(1).empty());
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 3);
}

TEST_F(PopDovecotTest, ConnectionTestLogsOnAndOff)
{
    qv::test::DepotPtr depot = qv::test::MakeDepot();
    ConnectionTest good{DovecotPeer::kAddress, kUser.c_str(), kPassword.c_str(), -1, -1};
    EXPECT_EQ(depot->TestConnection(&good), S_OK);
    EXPECT_EQ(good.stage, TestStageDone);
    EXPECT_EQ(good.result, 1);

    const std::string wrong = "not-" + kPassword;
    ConnectionTest refused{DovecotPeer::kAddress, kUser.c_str(), wrong.c_str(), -1, -1};
    EXPECT_EQ(depot->TestConnection(&refused), S_OK);
    EXPECT_EQ(refused.stage, TestStageUserAccepted);
    EXPECT_EQ(refused.result, 0);
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 3);
}

// The installed way: the library registers itself, the host creates the plug-in through COM.
TEST_F(PopDovecotTest, RegisteredPluginPullsThroughCom)
{
    std::string output;
    ASSERT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/regsvr", qv::test::BinDir() + "/libPopFetcher.so"}, {},
                                   &output),
              0)
        << output;
    IPullEngine* engine = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_PopFetcher, nullptr, CLSCTX_INPROC_SERVER, IID_IPopFetcher,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
    qv::test::RecordingHost host;
    EXPECT_EQ(engine->Startup(&host), 0);
    PullResult result = Pull(engine, DovecotPeer::kAddress, kUser, kPassword, 1);
    engine->Release();
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted(m_sent));
    EXPECT_EQ(host.Statuses().back(), "Logging off.");
}
