// Plover end to end against plover_fixture_site.py on loopback: log-on, the mailbox frame and
// its counts, the Inbox list pages with their unread messages and attachments, the delete
// command after each page, the record of what was stored, leaving mail on the service, failures
// and their status, and the connection test.

#include "webmail/plover/CPloverInterface.h"

#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/ComponentLog.h"
#include "webmail/tests/WebMailPullTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr long kUser = 5;

class PloverPullTest : public qv::test::WebMailPullTest {
protected:
    PloverPullTest()
        : WebMailPullTest("webmail/plover/tests/plover_fixture_site.py", kUser)
    {
    }
    IPullEngine* MakePlugin() override { return new CPloverInterface(); }
};

TEST_F(PloverPullTest, StoresEveryUnreadMessageAndDeletesOnlyThoseAfterEachListPage)
{
    Start();
    std::map<std::string, qv::test::ParsedMessage> stored = ExpectAPullThatStoresMail();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_FALSE(stored.count("Read long ago"));
    const qv::test::ParsedMessage& files = stored["Two files"];
    ASSERT_EQ(files.parts.size(), 3u);
    EXPECT_EQ(files.parts[1].filename, "picture.gif");
    EXPECT_EQ(files.parts[1].bytes.size(), 512u);
    EXPECT_EQ(files.parts[2].bytes, "Plain notes\r\nsecond line\r\n\r\n");

    std::string state = Control("state");
    // The link names the file "Q3/Q4 notes?50%.txt" with escapes, and the request as the link
    // wrote it: the site found the file (above), and never saw the escapes' characters.
    EXPECT_EQ(state.find("/cgi/msg/att/Q3/"), std::string::npos);
    for (const char* id : {"P1", "P2", "P3", "P4", "P5"})
        EXPECT_NE(state.find(std::string("deleted ") + id + "\n"), std::string::npos) << id;
    EXPECT_EQ(state.find("deleted R0"), std::string::npos);
    EXPECT_EQ(state.find("Mid=R0"), std::string::npos); // the read message is never named
    // The delete command: the downloaded message, the button's hidden input, the select; the
    // "Delete" submit input of another command is left out. Its action is the list page's.
    EXPECT_NE(state.find("request POST /cgi/folder?f=Inbox&do=delete\ndelete Mid=P1&DEL=yes&destbox=\n"),
              std::string::npos);
    EXPECT_EQ(state.find("MOVE"), std::string::npos);
    EXPECT_NE(state.find(std::string("login alice ") + kPassword + " pl\n"), std::string::npos);
    EXPECT_EQ(state.find("search "), std::string::npos); // the page's other form gets nothing
    for (const char* text : {"Checking Plover", "Logging on to Plover.", "Looking for new messages on Plover.",
                             "Getting message 3 of 5.", "Getting message 5 of 5.", "Getting attachment 2 of 2.",
                             "Plover session complete."})
        EXPECT_TRUE(Shown(text)) << text;
    EXPECT_EQ(qv::test::ReadFile(ComponentLog::Path()).find(kPassword), std::string::npos);
    EXPECT_NE(qv::test::ReadFile(ComponentLog::Path()).find("Plover Pull"), std::string::npos);
    std::string uids = qv::test::UidListText();
    for (const char* id : {"P1", "P2", "P3", "P4", "P5"})
        EXPECT_EQ(uids.find(id), std::string::npos) << id; // all deleted: nothing to remember

    qv::test::PullResult second = Pull();
    EXPECT_EQ(second.hr, S_OK);
    EXPECT_EQ(second.newMail, 0);
    EXPECT_TRUE(Shown("No messages to download"));
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
}

TEST_F(PloverPullTest, AServiceThatDoesNotDeleteCannotMakeAMessageComeTwice)
{
    Start({"--ignore-delete"});
    EXPECT_EQ(Pull().hr, S_OK);
    ASSERT_EQ(qv::test::StoredPaths(kUser).size(), 1u);
    EXPECT_TRUE(StoredBySubject().count("Hello"));
}

TEST_F(PloverPullTest, LeavesMailOnTheServiceWhenAskedAndStoresItOnce)
{
    qv::test::SetProductByte("LeaveOnServer", 1);
    Start({"--page-size", "3"});
    EXPECT_EQ(Pull().hr, S_OK);
    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_TRUE(stored.count("Hello") && stored.count("Two files"));
    // The list moves on only by its delete command, which is never sent: the first list page is
    // all that a check reads.
    EXPECT_FALSE(SiteSaw("request POST /cgi/folder?f=Inbox&do=delete"));
    ExpectNothingNewOnTheNextPull(2);
    EXPECT_FALSE(SiteSaw("request POST /cgi/folder?f=Inbox&do=delete"));
    std::string log = qv::test::ReadFile(ComponentLog::Path());
    const std::string said = "LeaveOnServer is set: Plover keeps the fetched messages on the service";
    std::size_t first = log.find(said);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(said, first + 1), std::string::npos); // at each check

    qv::test::SetProductByte("LeaveOnServer", 0);
    EXPECT_EQ(Pull().hr, S_OK);
    EXPECT_EQ(StoredBySubject().size(), 5u);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    for (const char* id : {"P1", "P2", "P3", "P4", "P5"})
        EXPECT_TRUE(SiteSaw(std::string("deleted ") + id)) << id;
}

TEST_F(PloverPullTest, AFailedDeleteCommandNeverMakesAMessageComeTwice)
{
    Start({"--refuse-delete"});
    qv::test::PullResult failed = Pull();
    EXPECT_NE(failed.hr, S_OK);
    EXPECT_EQ(failed.newMail, 1);
    EXPECT_TRUE(Shown("Error! MakePostRequestFailed!"));
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 1u);

    // The next check names the stored message in its delete command, and stores it no more.
    EXPECT_EQ(Pull().hr, S_OK);
    EXPECT_EQ(StoredBySubject().size(), 5u);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    for (const char* id : {"P1", "P2", "P3", "P4", "P5"})
        EXPECT_TRUE(SiteSaw(std::string("deleted ") + id)) << id;
    std::string state = Control("state");
    std::string hello = "request GET /cgi/msg/read?mid=P1\n";
    EXPECT_EQ(state.find(hello, state.find(hello) + 1), std::string::npos);
}

TEST_F(PloverPullTest, AMessageThatCannotBeFetchedKeepsNoOtherFromComing)
{
    Start({"--broken", "P2", "--page-size", "3"});
    qv::test::PullResult first = Pull();
    EXPECT_NE(first.hr, S_OK);
    EXPECT_EQ(first.newMail, 1);
    EXPECT_TRUE(Shown("Error! Can't download the attachment!"));
    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_FALSE(stored.count("Two files"));
    EXPECT_EQ(qv::test::IncomingFiles().size(), 4u); // the half-written message is gone
    EXPECT_FALSE(SiteSaw("deleted P2"));
    EXPECT_EQ(Control("state").find("Mid=P2"), std::string::npos); // never named for deletion

    // The next check tries it again, and again reports that it cannot.
    qv::test::PullResult second = Pull();
    EXPECT_NE(second.hr, S_OK);
    EXPECT_EQ(second.newMail, 0);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 4u);
    std::string state = Control("state");
    std::string twoFiles = "request GET /cgi/msg/read?mid=P2\n";
    EXPECT_NE(state.find(twoFiles, state.find(twoFiles) + 1), std::string::npos);
}

TEST_F(PloverPullTest, ThePasswordGoesOnlyToTheLogOnPagesOwnSite)
{
    Start({"--login-host", "localhost"});
    qv::test::PullResult result = Pull();
    EXPECT_NE(result.hr, S_OK);
    EXPECT_TRUE(Shown("Error! Cannot make login request!"));
    std::string state = Control("state");
    EXPECT_EQ(state.find("login "), std::string::npos);
    EXPECT_EQ(state.find("search "), std::string::npos);
}

TEST_F(PloverPullTest, AStartAnswerWithoutFramesIsTheMailboxItself)
{
    Start({"--no-frames", "--page-size", "6"});
    EXPECT_EQ(Pull().hr, S_OK);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    EXPECT_FALSE(SiteSaw("request GET /cgi/summary"));
    // One list page held all five: one delete command named them all.
    EXPECT_TRUE(SiteSaw("delete Mid=P1&Mid=P2&Mid=P3&Mid=P4&Mid=P5&DEL=yes&destbox="));
}

TEST_F(PloverPullTest, AMailboxWithoutUnreadMessagesEndsWithNoMail)
{
    struct Case {
        std::vector<std::string> options;
        const char* show;
    };
    for (const Case& c : {Case{{}, "show?n=1"}, Case{{"--zero"}, "show"}}) {
        Start(c.options);
        Control(c.show);
        qv::test::PullResult result = Pull();
        EXPECT_EQ(result.hr, S_OK) << c.show;
        EXPECT_EQ(result.newMail, 0) << c.show;
        EXPECT_TRUE(Shown("No messages to download")) << c.show;
        EXPECT_FALSE(SiteSaw("request GET /cgi/folder?f=Inbox")) << c.show;
        EXPECT_TRUE(qv::test::StoredPaths(kUser).empty()) << c.show;
    }
}

TEST_F(PloverPullTest, AWrongPasswordIsARefusedLogOn)
{
    ExpectRefusedLogOn();
}

TEST_F(PloverPullTest, TheConnectionTestTellsHowFarItGot)
{
    Start();
    std::string server = Server();
    ExpectConnectionTests({
        {server.c_str(), kPassword, TestStageDone, 1},
        {server.c_str(), "Wr0ng-Pa55", TestStageConnected, 0},
        {"127.0.0.1:1", kPassword, TestStageNotConnected, 0},
    });
    EXPECT_FALSE(SiteSaw("request GET /cgi/folder?f=Inbox"));
}

} // namespace
