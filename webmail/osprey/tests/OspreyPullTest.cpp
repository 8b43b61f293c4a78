// Osprey end to end against hotmail_fixture_site.py on loopback: log-on (with the change of the
// shown user), the pages of the unread-message list, message pages with attachments (through
// the attachment frame page), storing each new message once, deleting it on the service,
// leaving mail on the server, failures and their status, and the connection test.

#include "webmail/osprey/COspreyInterface.h"

#include "mailstore/tests/TestDatabase.h"
#include "platform/inet/tests/TestHttpServer.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/WebClient.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <map>
#include <memory>

namespace {

constexpr long kUser = 4;
constexpr const char* kPassword = "p+ss w&rd"; // reaches the service as typed

struct ReleasePlugin {
    void operator()(COspreyInterface* plugin) const { plugin->Release(); }
};

class OspreyPullTest : public testing::Test {
protected:
    // A fresh database and installation, and the site with options (a second call starts over).
    void Start(std::vector<std::string> options = {})
    {
        m_plugin.reset();
        m_site.reset();
        m_host.Clear();
        QV_START_TEST_DATABASE(m_db);
        options.insert(options.end(), {"--password", kPassword, "--domain", OspreySession::MailDomain()});
        m_site = std::make_unique<qv::test::TestHttpServer>("webmail/osprey/tests/hotmail_fixture_site.py", options);
        ASSERT_NE(m_site->Port(), 0);
        m_plugin.reset(new COspreyInterface());
        m_plugin->Startup(&m_host);
    }

    std::string Server() const { return "127.0.0.1:" + std::to_string(m_site->Port()); }
    qv::test::PullResult PullWith(const char* password)
    {
        return qv::test::Pull(m_plugin.get(), Server(), "alice", password, kUser);
    }
    qv::test::PullResult Pull() { return PullWith(kPassword); }

    // A control page of the site ("state", "show?n=3").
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
    std::unique_ptr<COspreyInterface, ReleasePlugin> m_plugin;
};

TEST_F(OspreyPullTest, ReadsEveryListPageThenStoresEachMessageOnceAndDeletesIt)
{
    Start();
    qv::test::PullResult first = Pull();
    EXPECT_EQ(first.hr, S_OK);
    EXPECT_EQ(first.newMail, 1);
    EXPECT_EQ(first.status, ServerStatusNoError);

    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    ASSERT_EQ(stored.size(), 5u);
    for (const auto& [subject, message] : stored) {
        EXPECT_TRUE(message.ended) << subject;
        EXPECT_EQ(message.type, "multipart/mixed") << subject;
        EXPECT_EQ(message.defects, 0) << subject;
        EXPECT_EQ(message.Headers("From"), std::vector<std::string>{"Alice Sender <alice@example.com>"}) << subject;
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

    qv::test::PullResult second = Pull();
    EXPECT_EQ(second.hr, S_OK);
    EXPECT_EQ(second.newMail, 0);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    EXPECT_EQ(qv::test::IncomingFiles().size(), 5u);
}

TEST_F(OspreyPullTest, LeavesMailOnTheServerAndFetchesOnlyWhatIsNew)
{
    qv::test::SetProductByte("LeaveOnServer", 1);
    Start();
    Control("show?n=3");
    EXPECT_EQ(Pull().hr, S_OK);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 3u);
    Control("show?n=5");
    qv::test::PullResult second = Pull();
    EXPECT_EQ(second.hr, S_OK);
    EXPECT_EQ(second.newMail, 1);
    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    EXPECT_EQ(stored.size(), 5u);
    EXPECT_TRUE(stored.count("Fourth") && stored.count("Fifth"));
    EXPECT_EQ(Pull().newMail, 0);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 5u);
    EXPECT_EQ(Control("state").find("deleted"), std::string::npos);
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
    Start();
    qv::test::PullResult result = PullWith("Wr0ng-Pa55");
    EXPECT_EQ(result.hr, static_cast<HRESULT>(0x80072EEF)); // 12015
    EXPECT_EQ(result.status, ServerStatusLogonRefused);
    EXPECT_EQ(result.newMail, 0);
    EXPECT_TRUE(qv::test::StoredPaths(kUser).empty());
    EXPECT_TRUE(Shown("Error! Login failed!"));
    EXPECT_EQ(qv::test::ReadFile(ComponentLog::Path()).find("Wr0ng-Pa55"), std::string::npos);
}

TEST_F(OspreyPullTest, APageAfterLogOnThatIsNoMailboxEndsWithNoMail)
{
    Start({"--title", "Osprey - Welcome"});
    qv::test::PullResult result = Pull();
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.newMail, 0);
    EXPECT_TRUE(Shown("No messages to download"));
    EXPECT_FALSE(SiteSaw("request GET /cgi-bin/getmsg?msg=MSG1&curmbox=F000000001"));
}

TEST_F(OspreyPullTest, AnAttachmentThatCannotBeFetchedLosesOnlyItsOwnMessage)
{
    Start({"--broken", "MSG2"});
    qv::test::PullResult result = Pull();
    EXPECT_NE(result.hr, S_OK);
    EXPECT_EQ(result.newMail, 0);
    EXPECT_TRUE(Shown("Error! Can't download the attachment!"));
    std::map<std::string, qv::test::ParsedMessage> stored = StoredBySubject();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored.count("Hello"));
    EXPECT_EQ(qv::test::IncomingFiles().size(), 1u); // the half-written message is gone
    EXPECT_TRUE(SiteSaw("deleted MSG1"));
    EXPECT_FALSE(SiteSaw("deleted MSG2"));
}

TEST_F(OspreyPullTest, AFailedCheckNeverMakesALaterCheckStoreAMessageTwice)
{
    qv::test::SetProductByte("LeaveOnServer", 1);
    Start({"--broken", "MSG2"});
    EXPECT_NE(Pull().hr, S_OK);
    EXPECT_NE(Pull().hr, S_OK);
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 1u);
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
    EXPECT_EQ(qv::test::StoredPaths(kUser).size(), 1u);
    EXPECT_TRUE(SiteSaw("refused MSG1"));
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
    std::thread canceller([this] {
        for (int i = 0; i < 600 && !SiteSaw("slowed MSG4"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_plugin->CancelOperation();
    });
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
        COspreyInterface* plugin = new COspreyInterface(); // as the console makes it: no Startup
        ConnectionTest test{c.server, "alice", c.password, -1, -1};
        EXPECT_EQ(plugin->TestConnection(&test), S_OK);
        EXPECT_EQ(test.stage, c.stage) << c.server << " " << c.password;
        EXPECT_EQ(test.result, c.result) << c.server << " " << c.password;
        plugin->Release();
    }
    EXPECT_TRUE(qv::test::StoredPaths(kUser).empty());
    EXPECT_FALSE(SiteSaw("request GET /cgi-bin/getmsg?msg=MSG1&curmbox=F000000001"));
}

} // namespace
