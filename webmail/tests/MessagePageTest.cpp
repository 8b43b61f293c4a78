// The message page of the Yahoo layout: header table, attachments, body, delete form, and the
// attachment links that are never followed.

#include "webmail/MessagePage.h"

#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kDeleteForm[] = "<form name=frmShowLtr method=post action=\"/ym/ShowLetter?box=Inbox\">\n"
                           "<input type=hidden name=MsgId value=\"MSG 1\"><input type=checkbox name=x value=y>\n"
                           "<input type=submit name=DEL value=Delete><input type=hidden name=after value=1>"
                           "<input type=submit name=FWD value=Forward></form>\n";

const char kHeader[] = "<!-- HEADER -->\n<table>\n"
                       "<tr><td>From: Alice &lt;alice@example.com&gt;  | <a href=/addr>Add to Address Book</a></td></tr>\n"
                       "<tr><td>To: bob@example.com,</td></tr>\n<tr><td>carol@example.com</td></tr>\n"
                       "<tr><td>Subject: a | b</td></tr>\n</table>\n";

std::string AttachmentTable(const char* href, const char* type, const char* disposition)
{
    std::string table = "<table><tr><td><a href=\"" + std::string(href) + "\">file</a></td></tr>\n<tr><td><table>";
    table += "<tr><td>Content-Type:</td><td> " + std::string(type) + " </td></tr>";
    table += "<tr><td>Content-Disposition: " + std::string(disposition) +
             "</td></tr><tr><td>Content-Transfer-Encoding: base64</td></tr></table></td></tr></table>\n";
    return table;
}

std::string Page(const std::string& middle, bool marker = true)
{
    std::string page = "<html><head><title>Yahoo! Mail</title></head><body>\n" + std::string(kDeleteForm) + kHeader +
                       middle;
    if (marker)
        page += "<p>tail\n<form name=frmShowLtr2 method=post action=\"/ym/Attachments\"><input type=submit></form>";
    return page + "</body></html>";
}

TEST(MessagePageTest, ReadsHeaderLinesAttachmentsAndBody)
{
    std::string middle = "<div>Body line\nsecond line</div>\n"
                         "<table><tr><td>no link</td></tr><tr><td><table><tr><td>Content-Type: x</td></tr>"
                         "<tr><td>Content-Disposition: y</td></tr><tr><td>Content-Transfer-Encoding: z</td></tr>"
                         "</table></td></tr></table>\n" +
                         AttachmentTable("/att?n=1", "image/gif", "attachment; filename=&quot;a.gif&quot;") +
                         AttachmentTable("/att?n=2", "TEXT/plain", "inline");
    MessagePage page;
    ASSERT_TRUE(page.LoadFrom(Page(middle).c_str()));
    EXPECT_EQ(page.HeaderText().Str(), "From: Alice <alice@example.com>\r\nTo: bob@example.com,\r\n"
                                       "carol@example.com\r\nSubject: a | b\r\n\r\n");
    ASSERT_EQ(page.AttachmentCount(), 2);
    const AttachmentInfo* gif = page.Attachments().At(0);
    EXPECT_EQ(gif->Source().Str(), "/att?n=1");
    EXPECT_EQ(gif->ContentType().Str(), "image/gif");
    EXPECT_EQ(gif->Disposition().Str(), "attachment; filename=\"a.gif\"");
    EXPECT_FALSE(gif->IsTextual());
    EXPECT_TRUE(page.Attachments().At(1)->IsTextual());
    EXPECT_EQ(page.Attachments().At(2), nullptr);

    std::string body = page.BodyText().Str();
    EXPECT_TRUE(body.starts_with("<div>Body line\r\nsecond line</div>\r\n")) << body;
    EXPECT_TRUE(body.ends_with("</table>\r\n")) << body;
    EXPECT_EQ(body.find("tail"), std::string::npos);
    EXPECT_EQ(body.find("\r\r"), std::string::npos);
    EXPECT_TRUE(page.HasContent());
}

TEST(MessagePageTest, KeepsEverythingAfterTheHeaderTableWithoutTheAttachmentForm)
{
    MessagePage page;
    ASSERT_TRUE(page.LoadFrom(Page("<p>text\n</p><p>more</p>", false).c_str()));
    EXPECT_EQ(page.BodyText().Str(), "<p>text\r\n</p><p>more</p></body></html>");
    EXPECT_EQ(page.AttachmentCount(), 0);
}

TEST(MessagePageTest, HasNoContentWithoutHeaderTableOrWithARefusedAttachment)
{
    MessagePage noHeader;
    EXPECT_FALSE(noHeader.LoadFrom("<html><body><table><tr><td>From: x</td></tr></table></body></html>"));
    EXPECT_FALSE(noHeader.HasContent());

    MessagePage noType;
    EXPECT_FALSE(noType.LoadFrom(Page(AttachmentTable("/att", "", "inline")).c_str()));
    EXPECT_FALSE(noType.HasContent());
    EXPECT_EQ(noType.AttachmentCount(), 0);
}

TEST(MessagePageTest, SubmitsTheDeleteFormWithItsFirstButtonOnly)
{
    MessagePage page;
    ASSERT_TRUE(page.LoadFrom(Page("<p>x</p>").c_str()));
    BufferString action, body;
    ASSERT_TRUE(page.FindDeleteForm(action, body));
    EXPECT_EQ(action.Str(), "/ym/ShowLetter?box=Inbox");
    EXPECT_EQ(body.Str(), "MsgId=MSG+1&DEL=Delete");

    MessagePage without;
    ASSERT_TRUE(without.LoadFrom("<html><!-- HEADER --><table><tr><td>From: x</td></tr></table>b</html>"));
    EXPECT_FALSE(without.FindDeleteForm(action, body));
}

TEST(MessagePageTest, NeverFetchesAnAttachmentLinkThatLeavesTheService)
{
    qv::test::UseNewInstallFolder();
    std::string middle = AttachmentTable("http://elsewhere.example/steal", "text/plain", "inline") +
                         AttachmentTable("javascript:alert(1)", "text/plain", "inline") +
                         AttachmentTable("/ym/Attachment?n=1", "text/plain", "inline");
    MessagePage page;
    ASSERT_TRUE(page.LoadFrom(Page(middle).c_str()));
    ASSERT_EQ(page.AttachmentCount(), 3);
    ASSERT_TRUE(page.WriteHeaderBlock());
    ASSERT_TRUE(page.WriteHtmlPart());
    // A client without a session fails every request it makes: the first two links make none.
    WebClient client(nullptr);
    Url pageUrl("http://mail.example.com/ym/ShowLetter?MsgId=1");
    EXPECT_TRUE(page.DownloadAttachment(0, client, pageUrl));
    EXPECT_EQ(page.FailureText(), nullptr);
    EXPECT_TRUE(page.DownloadAttachment(1, client, pageUrl));
    EXPECT_FALSE(page.DownloadAttachment(3, client, pageUrl));
    EXPECT_EQ(page.FailureText(), nullptr);
    EXPECT_FALSE(page.DownloadAttachment(2, client, pageUrl));
    EXPECT_STREQ(page.FailureText(), "Can't download the attachment!");
    EXPECT_TRUE(qv::test::IncomingFiles().empty());
}

} // namespace
