// Osprey end to end against hotmail_fixture_site.py on loopback: log-on (with the change of the
// shown user), the pages of the unread-message list, message pages with attachments (through
// the attachment frame page), storing each new message once, deleting it on the service,
// leaving mail on the server, failures and their status, and the connection test.

#include "webmail/osprey/COspreyInterface.h"

#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/ComponentLog.h"
#include "webmail/tests/WebMailPullTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <map>
#include <memory>

namespace {

constexpr long kUser = 4;

class OspreyPullTest : public qv::test::WebMailPullTest {
protected:
    OspreyPullTest()
        : WebMailPullTest("webmail/osprey/tests/hotmail_fixture_site.py", kUser, {"--domain", OspreySession::MailDomain()})
    {
    }
    IPullEngine* MakePlugin() override { return new COspreyInterface(); }
};

TEST_F(OspreyPullTest, ReadsEveryListPageThenStoresEachMessageOnceAndDeletesIt)
{
    Start();
    std::map<std::string, qv::test::ParsedMessage> stored = ExpectAPullThatStoresMail();
    ASSERT_EQ(stored.size(), 5u);
    for (const auto& [subject, message] : stored) {
        EXPECT_EQ(message.type, "multipart/mixed") << subject;
        EXPECT_EQ(message.Headers("To"), std::vector<std::string>{"bob@example.com, carol@example.com"}) << subject;
        ASSERT_FALSE(message.parts.empty()) << subject;
        // The navigation bar that the service repeats under the text is not part of it.
        EXPECT_EQ(message.parts[0].bytes.find("Reply"), std::string::npos) << subject;
    }
    EXPECT_NE(stored["Hello"].parts[0].bytes.find("\r\n.a line that begins with a dot\r\n"), std::string::npos);
    const qv::test::ParsedMessage& files = stored["Two files"];
    ASSERT_EQ(files.parts.size(), 3u);
    EXPECT_EQ(files.parts[1].type, "image/gif");
    EXPECT_EQ(files.parts[1].filename, "picture.gif"); // its size "(1k)" left out
    std::string gif;
    for (int round = 0; round < 2; ++round) {
        for (int b = 0; b < 256; ++b)
            gif += static_cast<char>(b);
    }
    EXPECT_EQ(files.parts[1].bytes, gif);
    // Fetched through the attachment frame page; the type keeps its parameters.
    EXPECT_EQ(files.parts[2].type, "text/plain");
    EXPECT_EQ(files.parts[2].filename, "notes&more.txt"); // the page's entity decoded
    EXPECT_EQ(files.parts[2].bytes, "Plain notes\r\nsecond line\r\n\r\n");
    EXPECT_NE(qv::test::ReadFile(qv::test::StoredPaths(kUser)[1]).find("Content-Type: text/plain; charset=iso-8859-1"),
              std::string::npos);

    std::string state = Control("state");
    for (const char* id : {"MSG1", "MSG2", "MSG3", "MSG4", "MSG5"})
        EXPECT_NE(state.find(std::string("deleted ") + id + "\n"), std::string::npos) << id;
    // The first radio input stands for the group; hidden and submit inputs go along.
    EXPECT_NE(state.find(std::string("login alice ") + kPassword + " yes EN Enter\n"), std::string::npos);
    EXPECT_EQ(state.find("vscan"), std::string::npos);
    std::size_t lastListPage = state.find("request GET /cgi-bin/HoTMaiL?page=3\n");
    ASSERT_NE(lastListPage, std::string::npos);
    EXPECT_LT(lastListPage, state.find("request GET /cgi-bin/getmsg"));
    for (const char* text : {"Checking Osprey", "Logging on to Osprey.", "Looking for new Osprey messages.",
                             "Getting message 5 of 5.", "Getting attachment 2 of 2.", "Osprey session complete."})
        EXPECT_TRUE(Shown(text)) << text;
    EXPECT_EQ(qv::test::ReadFile(ComponentLog::Path()).find(kPassword), std::string::npos);
    EXPECT_NE(qv::test::ReadFile(ComponentLog::Path()).find("Osprey Pull"), std::string::npos);

    ExpectNothingNewOnTheNextPull(5);
}

TEST_F(OspreyPullTest, LeavesMailOnTheServerAndFetchesOnlyWhatIsNew)
{
    ExpectOnlyNewMailWhileMailStaysOnTheServer();
    EXPECT_EQ(Control("state").find("delmsg"), std::string::npos);
}

TEST_F(OspreyPullTest, LogsOnAsTheAccountsUserWhateverUserTheStartPageShows)
{
    struct Case {
        const char* start;
        bool changesUser;
    };
    for (const Case& c : {Case{"other", true}, Case{"this", false}, Case{"plain", false}}) {
        Start({"--start", c.start});
        qv::test::SetProductByte("LeaveOnServer", 1);
        EXPECT_EQ(Pull().hr, S_OK) << c.start;
        EXPECT_TRUE(SiteSaw(std::string("login alice ") + kPassword + " yes EN Enter")) << c.start;
        EXPECT_EQ(SiteSaw("request GET /cgi-bin/changeuser"), c.changesUser) << c.start;
        EXPECT_FALSE(SiteSaw(std::string("login bob ") + kPassword + " yes EN Enter")) << c.start;
        EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u) << c.start;
    }
}

TEST_F(OspreyPullTest, AWrongPasswordIsARefusedLogOn)
{
    ExpectRefusedLogOn();
}

TEST_F(OspreyPullTest, ALogOnThatDoesNotReachTheMailboxIsAFailure)
{
    // A page after log-on that is not the mailbox, and an answer to the log-on form that is no
    // page at all.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--title", "Osprey - Welcome"}, std::vector<std::string>{"--busy"}}) {
        Start(options);
        qv::test::PullResult result = Pull();
        EXPECT_NE(result.hr, S_OK) << options[0];
        EXPECT_NE(result.status, ServerStatusNoError) << options[0];
        EXPECT_EQ(result.newMail, 0) << options[0];
        EXPECT_FALSE(Shown("No messages to download")) << options[0];
        std::vector<std::string> shown = m_host.Statuses();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& s) { return s.rfind("Error! ", 0) == 0; }))
            << options[0];
        EXPECT_FALSE(SiteSaw("request GET /cgi-bin/getmsg?msg=MSG1&curmbox=F000000001")) << options[0];
    }
}

TEST_F(OspreyPullTest, AnAttachmentThatCannotBeFetchedLosesOnlyItsOwnMessage)
{
    Start({"--broken", "MSG2"});
    qv::test::PullResult result = Pull();
    EXPECT_NE(result.hr, S_OK);
    EXPECT_EQ(result.newMail, 1);
    EXPECT_TRUE(Shown("Error! Can't download the attachment!"));
    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_FALSE(stored.count("Two files"));
    EXPECT_EQ(qv::test::IncomingFiles().size(), 4u); // the half-written message is gone
    for (const char* id : {"MSG1", "MSG3", "MSG4", "MSG5"})
        EXPECT_TRUE(SiteSaw(std::string("deleted ") + id)) << id;
    EXPECT_FALSE(SiteSaw("deleted MSG2"));

    // The next check tries it again and reports it again.
    qv::test::PullResult next = Pull();
    EXPECT_NE(next.hr, S_OK);
    EXPECT_EQ(next.newMail, 0);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 4u);
    std::string state = Control("state");
    std::string twoFiles = "request GET /cgi-bin/getmsg?msg=MSG2&curmbox=F000000001\n";
    EXPECT_NE(state.find(twoFiles, state.find(twoFiles) + 1), std::string::npos);
}

TEST_F(OspreyPullTest, AFailedCheckNeverMakesALaterCheckStoreAMessageTwice)
{
    qv::test::SetProductByte("LeaveOnServer", 1);
    Start({"--broken", "MSG2"});
    EXPECT_NE(Pull().hr, S_OK);
    EXPECT_NE(Pull().hr, S_OK);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 4u);
    std::string state = Control("state");
    std::string hello = "request GET /cgi-bin/getmsg?msg=MSG1&curmbox=F000000001\n";
    std::size_t first = state.find(hello);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(state.find(hello, first + 1), std::string::npos);
}

TEST_F(OspreyPullTest, AMessageWhoseDeletionFailedIsDeletedByTheNextCheckNotStoredAgain)
{
    Start({"--refuse-delete", "MSG1"});
    qv::test::PullResult first = Pull();
    EXPECT_NE(first.hr, S_OK);
    EXPECT_EQ(first.newMail, 1);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u); // the others came all the same
    EXPECT_TRUE(SiteSaw("refused MSG1"));
    EXPECT_FALSE(SiteSaw("deleted MSG1"));
    EXPECT_EQ(Pull().hr, S_OK);
    EXPECT_EQ(StoredBySubject().size(), 5u);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    for (const char* id : {"MSG1", "MSG2", "MSG3", "MSG4", "MSG5"})
        EXPECT_TRUE(SiteSaw(std::string("deleted ") + id)) << id;
}

TEST_F(OspreyPullTest, ACancelEndsThePullAtOnceAndTheNextPullFetchesOnlyWhatIsLeft)
{
    qv::test::SetProductByte("LeaveOnServer", 1);
    Start({"--slow", "MSG4"}); // that message's page answers only after 30 s
    std::thread canceller = CancelWhenSiteSaw("slowed MSG4");
    auto start = std::chrono::steady_clock::now();
    qv::test::PullResult result = Pull();
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
    EXPECT_EQ(result.hr, static_cast<HRESULT>(0x800704C7));
    EXPECT_EQ(result.status, ServerStatusCancelled);
    EXPECT_EQ(result.newMail, 1);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 3u);
    EXPECT_EQ(qv::test::IncomingFiles().size(), 3u);
    EXPECT_TRUE(Shown("Mail check cancelled."));

    qv::test::PullResult next = Pull();
    EXPECT_EQ(next.hr, S_OK);
    EXPECT_EQ(next.newMail, 1);
    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    EXPECT_EQ(stored.size(), 5u);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
}

TEST_F(OspreyPullTest, AListWhoseLastPageLinksBackToTheFirstEndsThere)
{
    Start({"--circular", "--page-size", "2"});
    qv::test::SetProductByte("LeaveOnServer", 1);
    EXPECT_EQ(Pull().hr, S_OK);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
}

TEST_F(OspreyPullTest, TheConnectionTestTellsHowFarItGot)
{
    Start();
    std::string server = Server();
    ExpectConnectionTests({
        {server.c_str(), kPassword, TestStageDone, 1},
        {server.c_str(), "Wr0ng-Pa55", TestStageConnected, 0},
        {"127.0.0.1:1", kPassword, TestStageNotConnected, 0},
    });
    EXPECT_TRUE(qv::test::StoredPaths(kUser).empty());
    EXPECT_FALSE(SiteSaw("request GET /cgi-bin/getmsg?msg=MSG1&curmbox=F000000001"));
}

} // namespace
