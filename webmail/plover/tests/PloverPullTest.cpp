// Plover end to end against plover_fixture_site.py on loopback: log-on, the mailbox frame and
// its counts, the Inbox list pages with their unread messages and attachments, the delete
// command after each page, failures and their status, and the connection test.

#include "webmail/plover/CPloverInterface.h"

#include "host/CMessageFolders.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/inet/tests/TestHttpServer.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/WebClient.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace {

constexpr long kUser = 5;
constexpr const char* kPassword = "p+ss w&rd"; // reaches the service as typed

struct ReleasePlugin {
    void operator()(CPloverInterface* plugin) const { plugin->Release(); }
};

class PloverPullTest : public testing::Test {
protected:
    // A fresh database and installation, and the site with options (a second call starts over).
    void Start(std::vector<std::string> options = {})
    {
        m_plugin.reset();
        m_site.reset();
        m_host.Clear();
        QV_START_TEST_DATABASE(m_db);
        options.insert(options.end(), {"--password", kPassword});
        m_site = std::make_unique<qv::test::TestHttpServer>("webmail/plover/tests/plover_fixture_site.py", options);
        ASSERT_NE(m_site->Port(), 0);
        m_plugin.reset(new CPloverInterface());
        m_plugin->Startup(&m_host);
    }

    std::string Server() const { return "127.0.0.1:" + std::to_string(m_site->Port()); }
    qv::test::PullResult PullWith(const char* password)
    {
        return qv::test::Pull(m_plugin.get(), Server(), "alice", password, kUser);
    }
    qv::test::PullResult Pull() { return PullWith(kPassword); }

    std::string Control(const std::string& page) const
    {
        InternetSession session("control", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        WebClient client(&session);
        HttpPage answer;
        std::string url = "http://" + Server() + "/__control/" + page;
        return client.Get(Url(url.c_str()), answer) ? std::string(answer.Body().View()) : "<no answer>";
    }
    bool SiteSaw(const std::string& line) const { return Control("state").find(line + "\n") != std::string::npos; }
    bool Shown(const std::string& text) const
    {
        std::vector<std::string> shown = m_host.Statuses();
        return std::count(shown.begin(), shown.end(), text) > 0;
    }

    std::map<std::string, qv::test::ParsedMessage> StoredBySubject() const
    {
        std::map<std::string, qv::test::ParsedMessage> messages;
        for (const std::string& path : qv::test::StoredPaths(kUser)) {
            qv::test::ParsedMessage parsed = qv::test::ParseMessageFile(path);
            std::vector<std::string> subject = parsed.Headers("Subject");
            messages[subject.empty() ? path : subject[0]] = parsed;
        }
        return messages;
    }

    qv::test::TestDatabase m_db;
    std::unique_ptr<qv::test::TestHttpServer> m_site;
    qv::test::RecordingHost m_host;
    std::unique_ptr<CPloverInterface, ReleasePlugin> m_plugin;
};

TEST_F(PloverPullTest, StoresEveryUnreadMessageAndDeletesOnlyThoseAfterEachListPage)
{
    qv::test::SetProductByte("LeaveOnServer", 1); // not read by Plover
    Start();
    qv::test::PullResult first = Pull();
    EXPECT_EQ(first.hr, S_OK);
    EXPECT_EQ(first.newMail, 1);
    EXPECT_EQ(first.status, ServerStatusNoError);

    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_FALSE(stored.count("Read long ago"));
    for (const auto& [subject, message] : stored) {
        EXPECT_TRUE(message.ended) << subject;
        EXPECT_EQ(message.defects, 0) << subject;
        EXPECT_EQ(message.Headers("From"), std::vector<std::string>{"Alice Sender <alice@example.com>"}) << subject;
    }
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
    Start();
    qv::test::PullResult result = PullWith("Wr0ng-Pa55");
    EXPECT_EQ(result.hr, static_cast<HRESULT>(0x80072EEF)); // 12015
    EXPECT_EQ(result.status, ServerStatusLogonRefused);
    EXPECT_TRUE(Shown("Error! Login failed!"));
    EXPECT_EQ(qv::test::ReadFile(ComponentLog::Path()).find("Wr0ng-Pa55"), std::string::npos);
}

TEST_F(PloverPullTest, TheConnectionTestTellsHowFarItGot)
{
    Start();
    std::string server = Server();
    struct Case {
        const char* server;
        const char* password;
        int stage;
        int result;
    };
    const Case cases[] = {
        {server.c_str(), kPassword, TestStageDone, 1},
        {server.c_str(), "Wr0ng-Pa55", TestStageConnected, 0},
        {"127.0.0.1:1", kPassword, TestStageNotConnected, 0},
    };
    for (const Case& c : cases) {
        CPloverInterface* plugin = new CPloverInterface(); // as the console makes it: no Startup
        ConnectionTest test{c.server, "alice", c.password, -1, -1};
        EXPECT_EQ(plugin->TestConnection(&test), S_OK);
        EXPECT_EQ(test.stage, c.stage) << c.server << " " << c.password;
        EXPECT_EQ(test.result, c.result) << c.server << " " << c.password;
        plugin->Release();
    }
    EXPECT_FALSE(SiteSaw("request GET /cgi/folder?f=Inbox"));
}

} // namespace
