// Plover end to end against plover_fixture_site.py on loopback: log-on, the mailbox frame and
// its counts, the Inbox list pages with their unread messages and attachments, the delete
// command after each page, failures and their status, and the connection test.

#include "webmail/plover/CPloverInterface.h"

#include "mailstore/CMessageFolders.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/ComponentLog.h"
#include "webmail/tests/WebMailPullTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
    qv::test::SetProductByte("LeaveOnServer", 1); // not read by Plover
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
    for (const char* text : {"Checking Plover", "Logging on to Plover.", "Looking for new messages on Plover.",
                             "Getting message 3 of 5.", "Getting message 5 of 5.", "Getting attachment 2 of 2.",
                             "Plover session complete."})
        EXPECT_TRUE(Shown(text)) << text;
    EXPECT_EQ(qv::test::ReadFile(ComponentLog::Path()).find(kPassword), std::string::npos);
    EXPECT_NE(qv::test::ReadFile(ComponentLog::Path()).find("Plover Pull"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(CMessageFolders().GetMessagesFolder() + "/UidList.dat"));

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
