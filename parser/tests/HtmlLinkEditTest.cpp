// The link edit of stored HTML parts, over a lookup that answers from a table.

#include "parser/HtmlLinkEdit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Kind = LinkTarget::Kind;

// Stored parts by link value; any other value becomes "this_message:/" and the value, and the
// value "broken" fails the lookup.
class TableLookup final : public LinkLookup {
public:
    std::optional<LinkTarget> Find(const std::string& value) override
    {
        asked.push_back(value);
        if (value == "broken")
            return std::nullopt;
        auto found = stored.find(value);
        if (found != stored.end())
            return LinkTarget{Kind::StoredFile, found->second};
        if (value.starts_with("http:"))
            return LinkTarget{Kind::Address, value};
        return LinkTarget{Kind::Address, "this_message:/" + value};
    }

    std::map<std::string, std::string> stored{
        {"logo@x", "/q/Body/~DBa1.GIF"},
        {"logo.gif", "/q/Body/~DBb2.GIF"},
        {"low.gif", "/q/Body/~DBc3.GIF"},
        {"bg@x", "/q/Body/~DBd4.JPEG"},
        {"odd@x", "/q/my files/~DB\"e5.GIF"},
    };
    std::vector<std::string> asked;
};

struct Case {
    const char* label;
    const char* html;
    const char* expected;
};

const Case kCases[] = {
    {"cid link, the rest of the tag kept", "<P><IMG SRC=\"cid:logo@x\" ALT='Logo'>text</P>",
     "<P><IMG SRC=\"file:/q/Body/~DBa1.GIF\" ALT='Logo'>text</P>"},
    {"unquoted value followed by an attribute", "<img src=logo.gif width=10>",
     "<img src=\"file:/q/Body/~DBb2.GIF\" width=10>"},
    {"unquoted value at the end of the tag", "<img src=logo.gif>", "<img src=\"file:/q/Body/~DBb2.GIF\">"},
    {"single quotes become double quotes", "<img src='cid:logo@x'>", "<img src=\"file:/q/Body/~DBa1.GIF\">"},
    {"space around the equals sign", "<img src = \"cid:logo@x\">", "<img src = \"file:/q/Body/~DBa1.GIF\">"},
    {"http link stays the same text", "<img src=http://example.com/a.gif>", "<img src=\"http://example.com/a.gif\">"},
    {"unknown relative link", "<img src=\"pics/a.gif\">", "<img src=\"this_message:/pics/a.gif\">"},
    {"body background", "<body background=\"cid:bg@x\" bgcolor=white>",
     "<body background=\"file:/q/Body/~DBd4.JPEG\" bgcolor=white>"},
    {"a td background is no link", "<td background=\"cid:bg@x\">", "<td background=\"cid:bg@x\">"},
    {"a tag with img and body is a body tag", "<body class=img src=cid:logo@x background=cid:bg@x>",
     "<body class=img src=cid:logo@x background=\"file:/q/Body/~DBd4.JPEG\">"},
    {"lowsrc is not src", "<img lowsrc=\"low.gif\" src=\"cid:logo@x\">",
     "<img lowsrc=\"low.gif\" src=\"file:/q/Body/~DBa1.GIF\">"},
    {"data-src is not src", "<img data-src=\"low.gif\">", "<img data-src=\"low.gif\">"},
    {"src without a value", "<img src alt=x>", "<img src alt=x>"},
    {"unterminated quote runs to the end of the tag", "<img src=\"cid:logo@x>after",
     "<img src=\"file:/q/Body/~DBa1.GIF\">after"},
    {"no tag at all", "plain text, no tags", "plain text, no tags"},
    {"a tag without its end", "<p>one<img src=\"cid:logo@x\"", "<p>one<img src=\"cid:logo@x\""},
    {"path characters are escaped", "<img src=\"cid:odd@x\">", "<img src=\"file:/q/my%20files/~DB%22e5.GIF\">"},
    {"quotes in a built address are escaped", "<img src='a\"b.gif'>", "<img src=\"this_message:/a&quot;b.gif\">"},
    {"several links", "<img src=cid:logo@x><br><IMG SRC=logo.gif >",
     "<img src=\"file:/q/Body/~DBa1.GIF\"><br><IMG SRC=\"file:/q/Body/~DBb2.GIF\">"},
};

TEST(HtmlLinkEdit, RewritesPictureLinks)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        TableLookup lookup;
        std::string out;
        ASSERT_TRUE(RewriteHtmlLinks(c.html, lookup, &out));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(HtmlLinkEdit, CidPrefixIsDroppedInAnyCase)
{
    TableLookup lookup;
    std::string out;
    ASSERT_TRUE(RewriteHtmlLinks("<img src=\"CID:logo@x\">", lookup, &out));
    EXPECT_EQ(lookup.asked, std::vector<std::string>{"logo@x"});
}

TEST(HtmlLinkEdit, FailedLookupStopsTheWholeEdit)
{
    TableLookup lookup;
    std::string out;
    EXPECT_FALSE(RewriteHtmlLinks("<img src=cid:logo@x><img src=broken><img src=logo.gif>", lookup, &out));
    EXPECT_EQ(lookup.asked, (std::vector<std::string>{"logo@x", "broken"}));
}

TEST(HtmlLinkEdit, AddressKindsGetFileOnlyWhereTheyNeedIt)
{
    struct Fixed final : LinkLookup {
        LinkTarget target;
        std::optional<LinkTarget> Find(const std::string&) override { return target; }
    };
    const struct {
        LinkTarget target;
        const char* expected;
    } rows[] = {
        {{Kind::Address, "HTTP://x/a.gif"}, "<img src=\"HTTP://x/a.gif\">"},
        {{Kind::Address, "This_Message:/a.gif"}, "<img src=\"This_Message:/a.gif\">"},
        {{Kind::Address, "https://x/a.gif"}, "<img src=\"file:https://x/a.gif\">"},
        {{Kind::Address, "base/a.gif"}, "<img src=\"file:base/a.gif\">"},
        {{Kind::StoredFile, "/b/~DB1.GIF"}, "<img src=\"file:/b/~DB1.GIF\">"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        Fixed lookup;
        lookup.target = row.target;
        std::string out;
        ASSERT_TRUE(RewriteHtmlLinks("<img src=a.gif>", lookup, &out));
        EXPECT_EQ(out, row.expected);
    }
}

} // namespace
