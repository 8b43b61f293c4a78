// Kestrel's reading of the service's pages without a server: the refused-password text, the rows
// of the message list and its "Next" link, and the plug-in object's argument checks.

#include "webmail/kestrel/CKestrelInterface.h"
#include "webmail/kestrel/KestrelSession.h"
#include "webmail/kestrel/SummaryPageWalk.h"

#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HttpPage PageWith(const std::string& body)
{
    HttpPage page;
    EXPECT_TRUE(page.Set(body.data(), static_cast<int>(body.size()), "http://mail.example.com/", ""));
    return page;
}

TEST(KestrelSessionTest, TakesOnlyInvalidPasswordForARefusedLogOn)
{
    const std::pair<const char*, bool> cases[] = {
        {"<b>Invalid Password</b>", false},
        {"Invalid ID. Invalid password. Try again.", false},
        {"<b>Invalid PASSWORD</b>", false},
        {"Invalid ID or other words", true},
        {"invalid password (lower case Invalid is not the text)", true},
        {"Welcome to your mailbox", true},
    };
    KestrelSession session;
    for (const auto& [text, accepted] : cases) {
        HttpPage page = PageWith(text);
        EXPECT_EQ(session.CheckPassword(page) != 0, accepted) << text;
    }
}

const char kListPage[] = R"(<html><body>
<form name=messageList action="/ym/ShowFolder">
<table><tr><td>Messages <a href="/ym/ShowFolder?page=2">Next</a></td></tr>
<tr><th><input type=checkbox name=allbox></th></tr>
<tr><td><input type=checkbox name=MID value="id-1"></td><td><a href="/flag?1"><img src=new.gif></a></td><td><a href="Show?1">One</a></td></tr>
<tr><td><input type=checkbox name=Mid value="id-2"></td><td><a href="Show?2">Two</a></td></tr>
<tr><td><input type=radio name=Mid value="id-3"></td><td><a href="Show?3">Not a message row</a></td></tr>
</table></form></body></html>)";

TEST(SummaryPageWalkTest, ReadsTheMessageRowsAndTheNextPageLink)
{
    HtmlDocument doc;
    ASSERT_TRUE(doc.LoadFrom(kListPage));
    SummaryPageWalk walk;
    ASSERT_TRUE(walk.Load(doc));
    EXPECT_FALSE(walk.IsFinished());

    BufferString href, id;
    int row = walk.Form().FirstMessage(href, id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(href.Str(), "Show?1"); // the first link holds an image: the second one is taken
    EXPECT_EQ(id.Str(), "id-1");
    ASSERT_GE(row = walk.Form().NextMessage(href, id, row), 0);
    EXPECT_EQ(href.Str(), "Show?2");
    EXPECT_LT(walk.Form().NextMessage(href, id, row), 0);

    qv::test::UseNewInstallFolder();
    WebUidTracker list;
    ASSERT_TRUE(list.Open("http://mail.example.com", "alice"));
    ASSERT_TRUE(walk.AddMessages("http://mail.example.com/ym/ShowFolder?page=1", &list));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.FirstNewKey(), "http://mail.example.com/ym/Show?1");
    EXPECT_STREQ(list.NextNewKey(), "http://mail.example.com/ym/Show?2");
    EXPECT_EQ(list.NextNewKey(), nullptr);
    // The same rows again (the list moved on while it was read): each message is taken once.
    EXPECT_TRUE(walk.AddMessages("http://mail.example.com/ym/ShowFolder?page=1", &list));
    EXPECT_EQ(list.Count(), 2);

    ASSERT_TRUE(walk.NextPageLink(href));
    EXPECT_EQ(href.Str(), "/ym/ShowFolder?page=2");
}

TEST(SummaryPageWalkTest, EndsOnAPageWithoutMessageRowsOrWithoutNext)
{
    HtmlDocument doc;
    SummaryPageWalk walk;
    ASSERT_TRUE(doc.LoadFrom("<html><form><table><tr><td><input type=checkbox name=other></td></tr>"
                             "<tr><td>Your Inbox is empty</td></tr></table></form></html>"));
    ASSERT_TRUE(walk.Load(doc));
    EXPECT_TRUE(walk.IsFinished());
    BufferString href("stale");
    EXPECT_TRUE(walk.NextPageLink(href));
    EXPECT_TRUE(href.IsEmpty());

    ASSERT_TRUE(doc.LoadFrom("<html><form><p>no table</p></form></html>"));
    ASSERT_TRUE(walk.Load(doc));
    EXPECT_FALSE(walk.NextPageLink(href));
}

struct ArgumentCase {
    const char* server;
    const char* user;
    const char* password;
    HRESULT result;
    int status;
};

TEST(CKestrelInterfaceTest, RefusesMissingArgumentsBeforeFetchingAnything)
{
    const std::string tooLong(300, 'h');
    const ArgumentCase cases[] = {
        {"", "alice", "pw", static_cast<HRESULT>(0x80072AF9), ServerStatusUnreachable},
        {"mail.example.com", "", "pw", static_cast<HRESULT>(0x80070525), ServerStatusLogonRefused},
        {"mail.example.com", "alice", "", static_cast<HRESULT>(0x80070056), ServerStatusLogonRefused},
        {tooLong.c_str(), "alice", "pw", E_INVALIDARG, ServerStatusOther},
    };
    for (const ArgumentCase& c : cases) {
        qv::test::PullResult result;
        {
            CKestrelInterface* plugin = new CKestrelInterface();
            result = qv::test::Pull(plugin, c.server, c.user, c.password, 1);
            plugin->Release();
        }
        EXPECT_EQ(result.hr, c.result) << c.user << c.password;
        EXPECT_EQ(result.status, c.status) << c.user << c.password;
        EXPECT_EQ(result.newMail, 0);
    }
}

TEST(CKestrelInterfaceTest, AnswersItsInterfacesAndItsStatus)
{
    CKestrelInterface* plugin = new CKestrelInterface();
    IComponent* component = nullptr;
    ASSERT_EQ(plugin->QueryInterface(IID_IComponent, reinterpret_cast<void**>(&component)), S_OK);
    IPullEngine* engine = nullptr;
    ASSERT_EQ(plugin->QueryInterface(IID_IKestrelPull, reinterpret_cast<void**>(&engine)), S_OK);
    void* other = &other;
    EXPECT_EQ(plugin->QueryInterface(IID_IPopFetcher, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(engine->GetStatus(nullptr), E_INVALIDARG);
    int status = -1;
    EXPECT_EQ(engine->GetStatus(&status), S_OK);
    EXPECT_EQ(status, ServerStatusNoError);
    EXPECT_EQ(plugin->Startup(nullptr), S_OK);
    EXPECT_EQ(plugin->Suspend(), S_OK);
    EXPECT_EQ(plugin->Resume(), S_OK);
    EXPECT_EQ(plugin->Shutdown(), S_OK);
    component->Release();
    engine->Release();
    EXPECT_EQ(plugin->Release(), 0u);
}

} // namespace
