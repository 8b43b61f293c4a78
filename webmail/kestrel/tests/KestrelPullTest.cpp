// Kestrel end to end against yahoo_fixture_site.py on loopback: log-on, the mailbox frame, the
// message list, message pages and attachments, storing each new message once, deleting it on the
// service, leaving mail on the server, failures and their status, the connection test, and a
// cancel in the middle of a pull.

#include "webmail/kestrel/CKestrelInterface.h"

#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/ComponentLog.h"
#include "webmail/tests/WebMailPullTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr long kUser = 3;

class KestrelPullTest : public qv::test::WebMailPullTest {
protected:
    KestrelPullTest()
        : WebMailPullTest("webmail/kestrel/tests/yahoo_fixture_site.py", kUser)
    {
    }
    IPullEngine* MakePlugin() override { return new CKestrelInterface(); }
    // The site's line for the request of a message's page from the first list page.
    std::string MessageRequest(const char* id) const
    {
        return std::string("request GET /ym/ShowLetter?MsgId=") + id + "&box=Inbox http://" + Server() +
               "/ym/ShowFolder?box=Inbox&page=1";
    }
};

TEST_F(KestrelPullTest, StoresEveryNewMessageOnceAndDeletesItOnTheService)
{
    Start();
    std::map<std::string, qv::test::ParsedMessage> stored = ExpectAPullThatStoresMail();
    ASSERT_EQ(stored.size(), 5u);
    for (const auto& [subject, message] : stored) {
        EXPECT_EQ(message.type, "multipart/mixed") << subject;
        EXPECT_EQ(message.Headers("To"), std::vector<std::string>{"bob@example.com, carol@example.com"}) << subject;
    }
    const qv::test::ParsedMessage& files = stored["Two files"];
    ASSERT_EQ(files.parts.size(), 3u);
    EXPECT_EQ(files.parts[0].type, "text/html");
    EXPECT_EQ(files.parts[1].type, "image/gif");
    EXPECT_EQ(files.parts[1].filename, "picture.gif");
    std::string gif;
    for (int round = 0; round < 2; ++round) {
        for (int b = 0; b < 256; ++b)
            gif += static_cast<char>(b);
    }
    EXPECT_EQ(files.parts[1].bytes, gif);
    EXPECT_EQ(files.parts[2].filename, "notes.txt");
    EXPECT_EQ(files.parts[2].bytes, "Plain notes\r\nsecond line\r\n\r\n");
    EXPECT_NE(stored["Hello"].parts.at(0).bytes.find("\r\n.a line that begins with a dot\r\n"), std::string::npos);
    EXPECT_EQ(stored["Look at this"].parts.size(), 1u); // the mail's own table is no attachment

    std::string state = Control("state");
    for (const char* id : {"MSG-1", "MSG-2", "MSG-3", "MSG-4", "MSG-5"})
        EXPECT_NE(state.find(std::string("deleted ") + id + "\n"), std::string::npos) << id;
    EXPECT_NE(state.find(std::string("login alice ") + kPassword + " 1\n"), std::string::npos);
    EXPECT_EQ(state.find("MsgId=steal"), std::string::npos);
    std::string inbox = "http://" + Server() + "/ym/ShowFolder?box=Inbox&page=1";
    EXPECT_TRUE(SiteSaw("request GET /ym/ShowLetter?MsgId=MSG-5&box=Inbox " + inbox));
    for (const char* text : {"Checking Kestrel! mail", "Logging on to Kestrel! Mail.", "Looking for new Kestrel! messages.",
                             "Getting message 5 of 5.", "Getting attachment 2 of 2.", "Kestrel session complete."})
        EXPECT_TRUE(Shown(text)) << text;
    EXPECT_EQ(qv::test::ReadFile(ComponentLog::Path()).find(kPassword), std::string::npos);

    ExpectNothingNewOnTheNextPull(5);
}

TEST_F(KestrelPullTest, LeavesMailOnTheServerAndFetchesOnlyWhatIsNew)
{
    ExpectOnlyNewMailWhileMailStaysOnTheServer();
    std::string uids = qv::test::UidListText();
    for (const char* id : {"MSG-1", "MSG-2", "MSG-3", "MSG-4", "MSG-5"})
        EXPECT_NE(uids.find(id), std::string::npos) << id;
}

TEST_F(KestrelPullTest, AWrongPasswordIsARefusedLogOn)
{
    ExpectRefusedLogOn();
}

TEST_F(KestrelPullTest, ReportsAServerThatCannotBeFoundOrReached)
{
    Start();
    qv::test::PullResult unknown = qv::test::Pull(m_plugin.get(), "nonexistent.invalid", "alice", kPassword, kUser);
    EXPECT_EQ(unknown.hr, static_cast<HRESULT>(0x80072AF9)); // 11001
    EXPECT_EQ(unknown.status, ServerStatusUnreachable);

    qv::test::PullResult refused = qv::test::Pull(m_plugin.get(), "127.0.0.1:1", "alice", kPassword, kUser);
    EXPECT_EQ(refused.hr, HRESULT_FROM_WIN32(ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_EQ(refused.status, ServerStatusFromWin32(ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_TRUE(Shown("Error! Cannot connect to http://127.0.0.1:1!"));

    // A password written into the server's address is neither shown nor logged.
    (void)qv::test::Pull(m_plugin.get(), "http://alice:Addr3ss-Pw@127.0.0.1:1", "alice", kPassword, kUser);
    EXPECT_TRUE(Shown("Error! Cannot connect to http://***@127.0.0.1:1!"));
    EXPECT_EQ(qv::test::ReadFile(ComponentLog::Path()).find("Addr3ss-Pw"), std::string::npos);
}

TEST_F(KestrelPullTest, TheConnectionTestTellsHowFarItGot)
{
    Start();
    std::string server = Server();
    ExpectConnectionTests({
        {server.c_str(), kPassword, TestStageDone, 1},
        {server.c_str(), "Wr0ng-Pa55", TestStageConnected, 0},
        {"127.0.0.1:1", kPassword, TestStageNotConnected, 0},
        {"nonexistent.invalid", kPassword, TestStageNotConnected, 0},
    });
    EXPECT_TRUE(qv::test::StoredPaths(kUser).empty());
}

TEST_F(KestrelPullTest, AStartPageThatIsTheMailboxNeedsNoLogOn)
{
    Start({"--start", "mailbox"});
    EXPECT_EQ(Pull().hr, S_OK);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    EXPECT_EQ(Control("state").find("login "), std::string::npos);
}

TEST_F(KestrelPullTest, AListWhoseLastPageLinksBackToTheFirstEndsThere)
{
    Start({"--circular", "--page-size", "2"});
    EXPECT_EQ(Pull().hr, S_OK);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
}

TEST_F(KestrelPullTest, AMessageTheListShowsTwiceOrARowWithoutIdIsPassedOver)
{
    struct Case {
        const char* option;
        std::size_t onTheNextPull; // messages stored after a second pull
    };
    // New mail coming in while the list is read shows the first page's last message again on
    // the second; the service's own notice row has a checkbox without a value.
    for (const Case& c : {Case{"--arrive", 6}, Case{"--notice", 5}}) {
        Start({c.option});
        qv::test::PullResult result = Pull();
        EXPECT_EQ(result.hr, S_OK) << c.option;
        EXPECT_EQ(result.newMail, 1) << c.option;
        EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u) << c.option;
        EXPECT_FALSE(SiteSaw("request GET /ym/Notice")) << c.option;
        EXPECT_EQ(Pull().hr, S_OK) << c.option;
        EXPECT_EQ(qv::test::StoredPaths(kUser).size(), c.onTheNextPull) << c.option;
        EXPECT_EQ(StoredBySubject().size(), c.onTheNextPull) << c.option;
    }
}

TEST_F(KestrelPullTest, AMessageThatCannotBeReadIsLeftForTheNextCheckAndTheOthersCome)
{
    Start();
    Control("notype?id=MSG-3"); // its attachment tables show no content type
    qv::test::PullResult first = Pull();
    EXPECT_EQ(first.hr, HRESULT_FROM_WIN32(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
    EXPECT_NE(first.status, ServerStatusNoError);
    EXPECT_EQ(first.newMail, 1);
    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_FALSE(stored.count("Two files"));
    for (const char* id : {"MSG-1", "MSG-2", "MSG-4", "MSG-5"})
        EXPECT_TRUE(SiteSaw(std::string("deleted ") + id)) << id;
    EXPECT_FALSE(SiteSaw("deleted MSG-3"));
    EXPECT_NE(qv::test::ReadFile(ComponentLog::Path()).find("Message 3 of 5 failed; the next check tries it again."),
              std::string::npos);

    // Still unreadable: tried again, reported again, nothing stored twice.
    qv::test::PullResult second = Pull();
    EXPECT_EQ(second.hr, HRESULT_FROM_WIN32(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
    EXPECT_EQ(second.newMail, 0);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 4u);

    Control("notype?id=");
    qv::test::PullResult mended = Pull();
    EXPECT_EQ(mended.hr, S_OK);
    EXPECT_EQ(mended.newMail, 1);
    EXPECT_EQ(StoredBySubject().size(), 5u);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    EXPECT_TRUE(SiteSaw("deleted MSG-3"));
}

TEST_F(KestrelPullTest, ACancelBeforeAnyMessageIsStoredReportsNoNewMail)
{
    Start({"--slow", "MSG-1"}); // the first message's page answers only after 30 s
    std::thread canceller = CancelWhenSiteSaw(MessageRequest("MSG-1"));
    qv::test::PullResult result = Pull();
    canceller.join();
    EXPECT_EQ(result.hr, static_cast<HRESULT>(0x800704C7));
    EXPECT_EQ(result.newMail, 0);
    EXPECT_TRUE(qv::test::StoredPaths(kUser).empty());
}

TEST_F(KestrelPullTest, ACancelEndsThePullAtOnceAndKeepsOnlyFinishedMessages)
{
    qv::test::SetProductByte("LeaveOnServer", 1);
    Start({"--slow", "MSG-4"}); // that message's page answers only after 30 s
    std::thread canceller = CancelWhenSiteSaw(MessageRequest("MSG-4"));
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

    // The messages stored before the cancel are never stored again.
    Control("slow?id=");
    qv::test::PullResult next = Pull();
    EXPECT_EQ(next.hr, S_OK);
    EXPECT_EQ(next.newMail, 1);
    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    EXPECT_EQ(stored.size(), 5u);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    EXPECT_EQ(Pull().newMail, 0);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
}

TEST_F(KestrelPullTest, AMessageStoredButNotDeletedIsDeletedLaterButNeverStoredTwice)
{
    Start();
    Control("nodelete?id=MSG-2");
    qv::test::PullResult failed = Pull();
    EXPECT_EQ(failed.hr, HRESULT_FROM_WIN32(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
    EXPECT_TRUE(Shown("Error! Cannot find the Delete button!"));
    // The message that could not be deleted keeps none of the later ones from coming.
    EXPECT_EQ(StoredBySubject().size(), 5u);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    for (const char* id : {"MSG-1", "MSG-3", "MSG-4", "MSG-5"})
        EXPECT_TRUE(SiteSaw(std::string("deleted ") + id)) << id;

    // MSG-2 still cannot be deleted: the check still reports the failure and stores nothing.
    qv::test::PullResult blocked = Pull();
    EXPECT_EQ(blocked.hr, HRESULT_FROM_WIN32(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
    EXPECT_EQ(blocked.newMail, 0);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);

    Control("nodelete?id=");
    qv::test::PullResult next = Pull();
    EXPECT_EQ(next.hr, S_OK);
    EXPECT_EQ(next.newMail, 0);
    EXPECT_TRUE(SiteSaw("deleted MSG-2"));
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    EXPECT_EQ(qv::test::UidListText().find("MSG-"), std::string::npos); // nothing left to remember
}

} // namespace
