// Plover's list page without a server: which rows are messages and unread, the delete command's
// body, and the counts of the mailbox page.

#include "webmail/plover/PloverSession.h"
#include "webmail/plover/PloverSummaryPage.h"

#include "webmail/HttpPage.h"
#include "webmail/WebMailBuild.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Html(const std::string& body)
{
    return "<html><head><title>Inbox</title></head><body>\n" + body + "\n</body></html>";
}

TEST(PloverBuildTest, TheFrameworkIsCompiledAsThePloverBuild)
{
    EXPECT_EQ(&CurrentWebMailBuild(), &kPloverBuild);
    EXPECT_FALSE(CurrentWebMailBuild().toggleHttp11);
    EXPECT_STREQ(ComponentLog().Source(), "Plover Pull");
    // Only exactly "text/html" is HTML here: the GET reader has cut the parameters off before.
    HttpPage page;
    const std::string text = Html("x");
    ASSERT_TRUE(page.Set(text.data(), static_cast<int>(text.size()), "http://mail.example/", ""));
    page.SetContentType("text/html; charset=iso-8859-1");
    HtmlDocument doc;
    EXPECT_FALSE(page.LoadInto(doc));
    page.SetContentType("text/html");
    EXPECT_TRUE(page.LoadInto(doc));
}

TEST(PloverSummaryPageTest, GivesTheUnreadMessagesOfTheMessageTable)
{
    PloverSummaryPage page;
    ASSERT_TRUE(page.LoadFrom(Html(
        "<form name=list action=\"folder?do=delete\">"
        "<table><tr><td>Folders</td></tr></table>" // no message row: not the message table
        "<table><tr><th>Subject</th></tr>"
        "<tr><td><input type=checkbox name=mid value=A></td><td><b><a href=read?m=A>A</a></b></td></tr>"
        "<tr><td><input type=checkbox name=Mid value=B></td><td><a href=read?m=B>B</a></td></tr>"
        "<tr><td><input type=checkbox name=Mid value=C></td><td><b>no link</b></td></tr>"
        "<tr><td><input type=checkbox name=Other value=D></td><td><b><a href=read?m=D>D</a></b></td></tr>"
        "<tr><td><input type=checkbox name=Mid value=E></td><td><b><a href=read?m=E>E</a></b></td></tr>"
        "</table></form>").c_str()));
    std::vector<std::string> taken;
    std::string href, id;
    for (int r = page.FirstMessage(href, id); r >= 0; r = page.NextMessage(href, id, r))
        taken.push_back(id + " " + href);
    EXPECT_EQ(taken, (std::vector<std::string>{"A read?m=A", "E read?m=E"}));
    EXPECT_FALSE(page.List().IsEmpty());
    std::string action;
    BufferString body;
    ASSERT_TRUE(page.DeleteRequest({"A", "E"}, action, body));
    EXPECT_EQ(action, "folder?do=delete");
    EXPECT_EQ(body.Str(), "mid=A&Mid=E");

    PloverSummaryPage empty;
    ASSERT_TRUE(empty.LoadFrom(Html("<form><table><tr><td>No messages</td></tr></table></form>").c_str()));
    EXPECT_TRUE(empty.List().IsEmpty());
    EXPECT_LT(empty.FirstMessage(href, id), 0);
}

TEST(PloverMessageListTest, TheDeleteCommandIsTheFormsDeleteButtonElseItsDeleteSubmit)
{
    const std::string rows = "<table><tr><td><input type=checkbox name=Mid value=1><b>x</b></td></tr>"
                             "<tr><td><input type=checkbox name=Mid value=2></td></tr></table>";
    struct Case {
        const char* label;
        std::string inputs;
        const char* body;
    };
    const Case cases[] = {
        {"button and its hidden input",
         "<input type=submit name=Go value=Delete><input type=button value=DELETE><input type=hidden name=DEL value=no>"
         "<input type=hidden name=other value=x><select name=to><option>a</option></select>",
         "Mid=1&DEL=yes&to="},
        {"a button without a hidden input after it", "<input type=button value=Delete><input type=text name=t>"
                                                     "<input type=submit name=Go value=Delete>",
         "Mid=1"},
        {"the first delete submit only", "<input type=submit name=Move value=Move><input type=submit name=A value=delete>"
                                         "<input type=submit name=B value=Delete>",
         "Mid=1&A=delete"},
        {"nothing to send but the messages", "<input type=submit name=Move value=Move>", "Mid=1"},
    };
    for (const Case& c : cases) {
        PloverSummaryPage page;
        ASSERT_TRUE(page.LoadFrom(Html("<form action=x>" + rows + c.inputs + "</form>").c_str())) << c.label;
        BufferString body;
        ASSERT_TRUE(page.List().BuildDeleteBody(body, {"1"})) << c.label;
        EXPECT_EQ(body.Str(), c.body) << c.label;
    }
}

TEST(PloverSessionTest, ReadsTheMailboxCounts)
{
    struct Case {
        const char* text;
        int unread;
        int line;
    };
    const Case cases[] = {
        {"<td>You have <b>12</b> unread</td>", 12, -1},
        {"<td>You have <b>none</b></td>", 0, -1},
        {"<td><a href=x>Inbox</a></td><td>\n7</td>", 0, 7},
        {"<td>\nInbox</td><td>\n\n42 (3 new)</td>", 0, 42},
        {"<td>\n</td>", 0, -1},
        {"You have <b>99999999999</b>\n123456789012", 999999999, 123456789},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PloverSession::UnreadCount(c.text), c.unread) << c.text;
        EXPECT_EQ(PloverSession::LineCount(c.text), c.line) << c.text;
    }
}

} // namespace
