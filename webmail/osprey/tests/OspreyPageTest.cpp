// Osprey's page classes without a server: the log-on form's body, the refused log-on, the list of
// unread messages, and the message page with its header, text and attachments.

#include "webmail/osprey/OspreyLoginForm.h"
#include "webmail/osprey/OspreyMessageList.h"
#include "webmail/osprey/OspreyMessagePage.h"
#include "webmail/osprey/OspreySession.h"

#include "webmail/WebMailBuild.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HttpPage HtmlPage(const std::string& text)
{
    HttpPage page;
    EXPECT_TRUE(page.Set(text.data(), static_cast<int>(text.size()), "http://mail.example/cgi-bin/x", ""));
    page.SetContentType("text/html; charset=iso-8859-1");
    return page;
}

std::string Html(const std::string& body, const std::string& title = "t")
{
    return "<html><head><title>" + title + "</title></head><body>\n" + body + "\n</body></html>";
}

TEST(OspreyBuildTest, TheFrameworkIsCompiledAsTheHotmailBuild)
{
    EXPECT_EQ(&CurrentWebMailBuild(), &kOspreyBuild);
    EXPECT_STREQ(ComponentLog().Source(), "Osprey Pull");
    // A page whose type carries a charset loads as HTML; "TEXT/HTML" does not (case counts).
    HttpPage page = HtmlPage(Html("x"));
    HtmlDocument doc;
    EXPECT_TRUE(page.LoadInto(doc));
    page.SetContentType("TEXT/HTML");
    EXPECT_FALSE(page.LoadInto(doc));
}

TEST(OspreyLoginFormTest, SendsUserPasswordTheFirstRadioHiddenAndSubmitInputs)
{
    HtmlDocument doc;
    ASSERT_TRUE(doc.LoadFrom(Html(
        "<form name=search><input type=text name=q></form>"
        "<form name=PasswordForm method=post action=/cgi-bin/dologin>"
        "<b>&lt;bob@hotmail.com&gt;</b> <a href=/cgi-bin/changeuser>Change User</a>"
        "<input type=text name=Login><input type=text name=other value=x><input type=password name=passwd>"
        "<input type=radio name=js value=yes><input type=radio name=js value=no checked>"
        "<input type=hidden name=_lang value=EN><input type=checkbox name=remember value=1>"
        "<input type=submit name=enter value=Enter><input type=submit name=help value=Help></form>").c_str()));
    OspreyLoginForm form;
    ASSERT_TRUE(OspreyLoginForm::FindIn(doc, form));
    form.SetCredentials("p+ss w&rd", "alice", "login");
    BufferString body;
    ASSERT_TRUE(form.BuildBody(body));
    EXPECT_EQ(body.Str(), "Login=alice&passwd=p%2bss+w%26rd&js=yes&_lang=EN&enter=Enter&help=Help");
    EXPECT_EQ(form.Radios().CheckedIndex(), 0);

    EXPECT_TRUE(form.ShowsUser("bob", "hotmail.com"));
    EXPECT_FALSE(form.ShowsUser("alice", "hotmail.com"));
    EXPECT_FALSE(form.ShowsUser("bob", "example.com"));
    HtmlLinkElement link;
    ASSERT_TRUE(form.FindChangeUserLink(link));
    EXPECT_EQ(link.Href(), "/cgi-bin/changeuser");

    HtmlDocument none;
    ASSERT_TRUE(none.LoadFrom(Html("<form name=login><input type=password name=p></form>").c_str()));
    EXPECT_FALSE(OspreyLoginForm::FindIn(none, form));
}

TEST(OspreyLoginFormTest, ALogOnFormWithNothingToSendGivesNoBody)
{
    HtmlDocument doc;
    ASSERT_TRUE(doc.LoadFrom(Html("<form name=passwordform><input type=checkbox name=c></form>").c_str()));
    OspreyLoginForm form;
    ASSERT_TRUE(OspreyLoginForm::FindIn(doc, form));
    BufferString body;
    EXPECT_FALSE(form.BuildBody(body));
    HtmlLinkElement link;
    EXPECT_FALSE(form.FindChangeUserLink(link));
}

TEST(OspreySessionTest, ALogOnIsRefusedOnlyByTheServicesRefusalTable)
{
    const std::string sorry = "<tr><td>We're Sorry, We Cannot<br>Process Your Request</td></tr>";
    struct Case {
        const char* label;
        std::string page;
        BOOL accepted;
    };
    const Case cases[] = {
        {"refused", Html("<table>" + sorry + "<tr><td>x</td></tr><tr><td>Login Failed</td></tr></table>"), FALSE},
        {"sorry for another reason", Html("<table>" + sorry + "<tr><td>Server busy</td></tr></table>"), TRUE},
        {"words in the wrong order", Html("<table><tr><td>Process Your Request. We're Sorry, We Cannot</td></tr>"
                                          "<tr><td>Login Failed</td></tr></table>"),
         TRUE},
        {"only in a later table", Html("<table><tr><td>ok</td></tr></table><table>" + sorry +
                                       "<tr><td>Login Failed</td></tr></table>"),
         TRUE},
        {"no table", Html("<p>Login Failed</p>"), TRUE},
    };
    OspreySession session;
    for (const Case& c : cases) {
        HttpPage page = HtmlPage(c.page);
        EXPECT_EQ(session.CheckPassword(page), c.accepted) << c.label;
    }
}

TEST(OspreyMessageListTest, TakesMessageRowsButNotTheSelectAllBoxAndFindsTheNextPage)
{
    HtmlDocument doc;
    ASSERT_TRUE(doc.LoadFrom(Html(
        "<form name=hotmail><input type=checkbox name=M0></form>" // not inside a table
        "<table><tr><td><form name=other></form><form name=HotMail action=/cgi-bin/HoTMaiL><table>"
        "<tr><td><input type=checkbox name=allbox></td><td>From</td></tr>"
        "<tr><td><input type=checkbox name=M1></td><td><a href=getmsg?msg=M1>One</a></td></tr>"
        "<tr><td><input type=text name=t><input type=checkbox name=X></td></tr>"
        "<tr><td><input type=checkbox name=M2></td><td><a href=getmsg?msg=M2>Two</a></td></tr>"
        "<tr><td><a href=/cgi-bin/HoTMaiL?page=1>Previous Page</a> <a href=/cgi-bin/HoTMaiL?page=3>Next Page</a>"
        "</td></tr></table></form></td></tr></table>").c_str()));
    OspreyMessageList list;
    ASSERT_TRUE(OspreyMessageList::FindIn(doc, list));
    EXPECT_EQ(list.Action(), "/cgi-bin/HoTMaiL");
    std::vector<std::string> ids;
    HtmlRowElement row;
    for (int r = list.FirstMessageRow(row); r >= 0; r = list.NextMessageRow(row, r)) {
        HtmlInputTag input;
        ASSERT_GE(row.FirstInputTag(input), 0);
        ids.push_back(input.Name());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(list.NextPageHref(), "/cgi-bin/HoTMaiL?page=3");

    HtmlDocument last;
    ASSERT_TRUE(last.LoadFrom(Html("<table><tr><td><form name=hotmail><table><tr><td>"
                                   "<input type=checkbox name=allbox></td></tr></table></form></td></tr></table>")
                                  .c_str()));
    ASSERT_TRUE(OspreyMessageList::FindIn(last, list));
    EXPECT_FALSE(list.HasMessageRow());
    EXPECT_EQ(list.NextPageHref(), "");
}

// A message page as the service shows it, with the attachment tables given.
std::string MessageHtml(const std::string& attachments, const std::string& end = "<form name=Move></form>")
{
    const std::string nav = "<table><tr><td><a href=/cgi-bin/delmsg?msg=M1>Delete</a> | Reply</td></tr></table>";
    return Html("<table><tr><td>From: Alice &lt;alice@example.com&gt; <a href=/a>Save Address</a>"
                " <a href=/b>Block Sender</a></td></tr>\n"
                "<tr><td>Subject: Fish &amp; chips</td></tr></table>\n" +
                nav + "<p>Body text</p>\n" + nav + attachments + end);
}

std::string AttachmentTable(const std::string& name, const std::string& link)
{
    return "<table><tr><td><b>Attachment: " + name + "</b></td><td><a href=\"" + link +
           "&vscan=scan\">Scan with McAfee</a></td><td><a href=\"" + link +
           "\">Download without Scan</a></td></tr></table>";
}

TEST(OspreyMessagePageTest, ReadsHeaderRowsTheTextAndItsAttachments)
{
    OspreyMessagePage page;
    BufferString text(MessageHtml(AttachmentTable("a.gif (1k)", "/att?n=0") + "\n" +
                                  AttachmentTable("my notes.txt  (2 KB)", "/att?n=1") + "<table><tr><td>x</td></tr></table>"));
    ASSERT_TRUE(page.LoadFrom(text, Url("http://mail.example/cgi-bin/getmsg?msg=M1")));
    ASSERT_TRUE(page.Parse());
    EXPECT_EQ(page.HeaderText().Str(), "From: Alice <alice@example.com> \r\nSubject: Fish & chips\r\n");
    EXPECT_EQ(page.BodyText().Str(), "<p>Body text</p>\n");
    ASSERT_EQ(page.AttachmentCount(), 2);
    EXPECT_EQ(page.Attachments()[0].name, "a.gif");
    EXPECT_EQ(page.Attachments()[0].link, "/att?n=0");
    EXPECT_EQ(page.Attachments()[1].name, "my notes.txt");
    std::string href;
    ASSERT_TRUE(page.FindDeleteLink(href));
    EXPECT_EQ(href, "/cgi-bin/delmsg?msg=M1");
}

TEST(OspreyMessagePageTest, RefusesPagesThatAreNoMessagePages)
{
    const std::string nav = "<table><tr><td>Delete</td></tr></table>";
    struct Case {
        const char* label;
        std::string html;
    };
    const Case cases[] = {
        {"no addressing table", Html("<table><tr><td>Subject: x</td></tr></table>" + nav + "<form name=move></form>")},
        {"no navigation bar", Html("<table><tr><td>From: a</td></tr></table><form name=move></form>")},
        {"no end of the text", Html("<table><tr><td>From: a</td></tr></table>" + nav + "<p>text</p>")},
        {"a move form only before the text", Html("<table><tr><td>From: a</td></tr></table><form name=move></form>" +
                                                   nav + "<p>text</p>")},
        {"an attachment without a name", MessageHtml(AttachmentTable(" (3k)", "/att?n=0"))},
    };
    for (const Case& c : cases) {
        OspreyMessagePage page;
        ASSERT_TRUE(page.LoadFrom(BufferString(c.html), Url("http://mail.example/m"))) << c.label;
        EXPECT_FALSE(page.Parse()) << c.label;
        EXPECT_TRUE(page.HeaderText().IsEmpty() || std::string(c.label) == "an attachment without a name") << c.label;
    }
}

TEST(OspreyMessagePageTest, AnAttachmentNameIsPageTextOnOneLineWithoutItsSize)
{
    struct Case {
        const char* table;
        const char* name;
    };
    const Case cases[] = {
        {"Attachment: a.txt (2k)</b>", "a.txt"},
        {"Attachment:  spaced name.doc   (10 KB)<", "spaced name.doc"},
        {"Attachment: report (draft) v2.txt (1k)<", "report (draft) v2.txt"},
        {"Attachment: noparen.txt<", "noparen.txt"},
        {"Attachment: fish &amp; chips.txt (1k)<", "fish & chips.txt"},
        {"Attachment: \"evil\r\nX-Injected: 1\".txt (1k)<", "_evilX-Injected: 1_.txt"},
        {"Attachment: (3k)<", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OspreyMessagePage::AttachmentName(c.table), c.name) << c.table;
    std::string longName = "Attachment: " + std::string(300, 'n') + "<";
    EXPECT_EQ(OspreyMessagePage::AttachmentName(longName).size(), OspreyAttachment::kMaxName);
}

TEST(OspreyMessagePageTest, PartHeadersFollowTheDownloadsContentType)
{
    struct Case {
        const char* type;
        const char* name;
        const char* headers;
    };
    const Case cases[] = {
        {"image/gif", "a.gif",
         "Content-Type: image/gif\r\nContent-Disposition: attachment;\r\n filename=\"a.gif\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n"},
        {"text/plain; charset=iso-8859-1", "n.txt",
         "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Disposition: attachment;\r\n filename=\"n.txt\"\r\n\r\n"},
        {"", "", "Content-Type: text/plain\r\nContent-Disposition: attachment;\r\n filename=\"file.bin\"\r\n\r\n"},
        {"Message/RFC822", "m.eml",
         "Content-Type: Message/RFC822\r\nContent-Disposition: attachment;\r\n filename=\"m.eml\"\r\n\r\n"},
    };
    for (const Case& c : cases) {
        OspreyAttachment attachment;
        attachment.name = c.name;
        OspreyMessagePage::BuildPartHeaders(attachment, c.type, "http://mail.example/attachments/file.bin");
        EXPECT_EQ(attachment.partHeaders, c.headers) << c.type;
    }
}

} // namespace
