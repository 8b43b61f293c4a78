// Rewriting the links of stored HTML parts against a real mail store: how a link finds the part
// it names, and when a page is left exactly as it was.

#include "parser/HtmlLinkRewriter.h"
#include "parser/tests/DriverTestSupport.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace driver_test {
namespace {

using HtmlLinks = DriverTest;

const char* const kGif = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

// A multipart/related message: its HTML part, then one GIF per location given.
std::string RelatedMessage(const std::string& extraHeader, const std::string& html,
                           const std::vector<std::string>& locations)
{
    std::string text = "From: a@example.com\nSubject: Links\n" + extraHeader +
                       "MIME-Version: 1.0\nContent-Type: multipart/related; boundary=r\n\n"
                       "--r\nContent-Type: text/html\n\n" + html + "\n";
    for (const std::string& location : locations)
        text += "--r\nContent-Type: image/gif\nContent-Location: " + location +
                "\nContent-Transfer-Encoding: base64\n\n" + kGif + "\n";
    return text + "--r--\n";
}

TEST_F(HtmlLinks, LinksFindPartsByLocationAndBase)
{
    long id = AddMessage(RelatedMessage("Content-Base: http://example.com/news/\n",
                                        "<img src=\"a.gif\"><img src=http://example.com/news/b.gif>"
                                        "<img src=\"missing.gif\"><img src='http://elsewhere.example/c.gif'>",
                                        {"http://example.com/news/a.gif", "http://example.com/news/b.gif"}));
    RunDriver();
    ASSERT_EQ(State(id), eStateParsed);
    std::vector<Row> parts = Parts(HeaderIDs(id)[0]);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(qv::test::ReadFile(parts[0][6]),
              "<img src=\"file:" + parts[1][6] + "\"><img src=\"file:" + parts[2][6] + "\">"
              "<img src=\"http://example.com/news/missing.gif\"><img src=\"http://elsewhere.example/c.gif\">");
}

TEST_F(HtmlLinks, LinkNamingNothingStoredStaysInTheMessage)
{
    long id = AddMessage(RelatedMessage("", "<IMG SRC=pics/x.gif BORDER=0>", {"other.gif"}));
    RunDriver();
    ASSERT_EQ(State(id), eStateParsed);
    EXPECT_EQ(qv::test::ReadFile(Parts(HeaderIDs(id)[0])[0][6]), "<IMG SRC=\"this_message:/pics/x.gif\" BORDER=0>");
}

TEST_F(HtmlLinks, PageIsLeftAsItWasWhenALookupFails)
{
    const std::string page = "<p><img src=\"cid:a@x\"><img src=\"b.gif\"></p>";
    const std::string path = qv::test::MakeTempDir("pages") + "/page.htm";
    qv::test::WriteFile(path, page);

    // No HTML part stored under the header: the lookup cannot place relative links.
    HtmlLinkRewriter noHtmlPart(path, 12345, m_connection.get());
    EXPECT_EQ(noHtmlPart.GetOutcome(), HtmlLinkRewriter::Outcome::LookupFailed);
    EXPECT_EQ(qv::test::ReadFile(path), page);

    // A statement that cannot run.
    ASSERT_EQ(m_connection->DBExecute("ALTER TABLE EMailContent RENAME TO EMailContentGone"), 1);
    HtmlLinkRewriter broken(path, 1, m_connection.get());
    EXPECT_EQ(broken.GetOutcome(), HtmlLinkRewriter::Outcome::LookupFailed);
    EXPECT_EQ(qv::test::ReadFile(path), page);
}

TEST_F(HtmlLinks, PagesWithoutLinksAreNotWritten)
{
    const std::string folder = qv::test::MakeTempDir("pages");
    const struct {
        const char* page;
        HtmlLinkRewriter::Outcome outcome;
    } cases[] = {
        {"", HtmlLinkRewriter::Outcome::NothingToDo},
        {"just text", HtmlLinkRewriter::Outcome::Unchanged},
        {"<p class=x>text</p><a href=\"img.htm\">", HtmlLinkRewriter::Outcome::Unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string path = folder + "/page.htm";
        qv::test::WriteFile(path, c.page);
        HtmlLinkRewriter rewriter(path, 1, m_connection.get());
        EXPECT_EQ(rewriter.GetOutcome(), c.outcome);
        EXPECT_EQ(qv::test::ReadFile(path), c.page);
    }
    HtmlLinkRewriter missing(folder + "/none.htm", 1, m_connection.get());
    EXPECT_EQ(missing.GetOutcome(), HtmlLinkRewriter::Outcome::NothingToDo);
}

} // namespace
} // namespace driver_test
