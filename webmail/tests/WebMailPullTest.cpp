#include "webmail/tests/WebMailPullTest.h"

#include "platform/testsupport/TestSupport.h"
#include "webmail/ComponentLog.h"
#include "webmail/WebClient.h"

#include <algorithm>
#include <chrono>

namespace qv::test {

WebMailPullTest::WebMailPullTest(const char* siteScript, long user, std::vector<std::string> siteOptions)
    : m_siteScript(siteScript), m_user(user), m_siteOptions(std::move(siteOptions))
{
}

void WebMailPullTest::SetUp()
{
    SetProductByte("LeaveOnServer", 0);
}

void WebMailPullTest::Start(std::vector<std::string> options)
{
    m_plugin.reset();
    m_site.reset();
    m_host.Clear();
    QV_START_TEST_DATABASE(m_db);
    options.insert(options.end(), {"--password", kPassword});
    options.insert(options.end(), m_siteOptions.begin(), m_siteOptions.end());
    m_site = std::make_unique<TestHttpServer>(m_siteScript, options);
    ASSERT_NE(m_site->Port(), 0);
    m_plugin.reset(MakePlugin());
    m_plugin->Startup(&m_host);
}

std::string WebMailPullTest::Server() const
{
    return "127.0.0.1:" + std::to_string(m_site->Port());
}

PullResult WebMailPullTest::PullWith(const char* password)
{
    return qv::test::Pull(m_plugin.get(), Server(), "alice", password, m_user);
}

std::string WebMailPullTest::Control(const std::string& page) const
{
    InternetSession session("control", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    WebClient client(&session);
    HttpPage answer;
    std::string url = "http://" + Server() + "/__control/" + page;
    return client.Get(Url(url.c_str()), answer) ? std::string(answer.Body().View()) : "<no answer>";
}

bool WebMailPullTest::SiteSaw(const std::string& line) const
{
    return Control("state").find(line + "\n") != std::string::npos;
}

bool WebMailPullTest::Shown(const std::string& text) const
{
    std::vector<std::string> shown = m_host.Statuses();
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

std::thread WebMailPullTest::CancelWhenSiteSaw(const std::string& line)
{
    return std::thread([this, line] {
        for (int i = 0; i < 600 && !SiteSaw(line); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_plugin->CancelOperation();
    });
}

std::map<std::string, ParsedMessage> WebMailPullTest::StoredBySubject() const
{
    std::map<std::string, ParsedMessage> messages;
    std::vector<std::string> paths = StoredPaths(m_user);
    std::vector<ParsedMessage> parsed = ParseMessageFiles(paths);
    for (std::size_t i = 0; i < paths.size() && i < parsed.size(); ++i) {
        std::vector<std::string> subject = parsed[i].Headers("Subject");
        messages[subject.empty() ? paths[i] : subject[0]] = parsed[i];
    }
    return messages;
}

std::map<std::string, ParsedMessage> WebMailPullTest::ExpectAPullThatStoresMail()
{
    PullResult first = Pull();
    EXPECT_EQ(first.hr, S_OK);
    EXPECT_EQ(first.newMail, 1);
    EXPECT_EQ(first.status, ServerStatusNoError);
    std::map<std::string, ParsedMessage> stored = StoredBySubject();
    for (const auto& [subject, message] : stored) {
        EXPECT_TRUE(message.ended) << subject;
        EXPECT_EQ(message.defects, 0) << subject;
        EXPECT_EQ(message.Headers("From"), std::vector<std::string>{"Alice Sender <alice@example.com>"}) << subject;
    }
    return stored;
}

void WebMailPullTest::ExpectNothingNewOnTheNextPull(std::size_t stored)
{
    PullResult next = Pull();
    EXPECT_EQ(next.hr, S_OK);
    EXPECT_EQ(next.newMail, 0);
    EXPECT_EQ(StoredPaths(m_user).size(), stored);
    EXPECT_EQ(IncomingFiles().size(), stored);
}

void WebMailPullTest::ExpectOnlyNewMailWhileMailStaysOnTheServer()
{
    SetProductByte("LeaveOnServer", 1);
    Start();
    Control("show?n=3");
    EXPECT_EQ(Pull().hr, S_OK);
    EXPECT_EQ(StoredPaths(m_user).size(), 3u);
    Control("show?n=5");
    PullResult second = Pull();
    EXPECT_EQ(second.hr, S_OK);
    EXPECT_EQ(second.newMail, 1);
    std::map<std::string, ParsedMessage> stored = StoredBySubject();
    EXPECT_EQ(stored.size(), 5u);
    EXPECT_TRUE(stored.count("Fourth") && stored.count("Fifth"));
    EXPECT_EQ(Pull().newMail, 0);
    EXPECT_EQ(StoredPaths(m_user).size(), 5u);
    EXPECT_EQ(Control("state").find("deleted"), std::string::npos);
}

void WebMailPullTest::ExpectRefusedLogOn()
{
    Start();
    PullResult result = PullWith("Wr0ng-Pa55");
    EXPECT_EQ(result.hr, static_cast<HRESULT>(0x80072EEF)); // 12015
    EXPECT_EQ(result.status, ServerStatusLogonRefused);
    EXPECT_EQ(result.newMail, 0);
    EXPECT_TRUE(StoredPaths(m_user).empty());
    EXPECT_TRUE(Shown("Error! Login failed!"));
    EXPECT_EQ(ReadFile(ComponentLog::Path()).find("Wr0ng-Pa55"), std::string::npos);
}

void WebMailPullTest::ExpectConnectionTests(const std::vector<ConnectionCase>& cases)
{
    for (const ConnectionCase& c : cases) {
        IPullEngine* plugin = MakePlugin();
        ConnectionTest test{c.server, "alice", c.password, -1, -1};
        EXPECT_EQ(plugin->TestConnection(&test), S_OK);
        EXPECT_EQ(test.stage, c.stage) << c.server << " " << c.password;
        EXPECT_EQ(test.result, c.result) << c.server << " " << c.password;
        plugin->Release();
    }
}

} // namespace qv::test
