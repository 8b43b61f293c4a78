// The HTML page model: the tag parser, attribute lookup, the tag and element indexes, documents,
// the typed searches down a page, forms and the plain-text conversion.

#include "webmail/HtmlDocument.h"
#include "webmail/HtmlElements.h"
#include "webmail/HtmlFormElement.h"
#include "webmail/HtmlLoginForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TagCase {
    const char* text;
    bool parses;
    int id;
    bool closing;
    const char* attributes;
};

const TagCase kTagCases[] = {
    {"<br>", true, TagBr, false, ""},
    {"<BR>", true, TagBr, false, ""},
    {"<br >", true, TagBr, false, ""},
    {"<  br>", true, TagBr, false, ""},
    {"</TABLE>", true, TagTable, true, ""},
    {"</ td>", true, TagTd, true, ""},
    {"<br/>", true, TagUnknown, false, ""},
    {"<blink>", true, TagUnknown, false, ""},
    {"<>", true, TagUnknown, false, ""},
    {"<Bold>", true, TagBold, false, ""},
    {"<i>", true, TagItalic, false, ""},
    {"<!-- HEADER -->", true, TagComment, false, "HEADER --"},
    {"text <a  href=x.html>link</a>", true, TagAnchor, false, "href=x.html"},
    {"<input type=text\tname=login >", true, TagInput, false, "type=text\tname=login "},
    {"", false, TagUnknown, false, ""},
    {" \t\r\n", false, TagUnknown, false, ""},
    {"no tag here", false, TagUnknown, false, ""},
    {"<a href=x", false, TagUnknown, false, ""},
};

TEST(HtmlTagTest, ParsesNameClosingFlagAndAttributeText)
{
    for (const TagCase& c : kTagCases) {
        HtmlTag tag;
        EXPECT_EQ(tag.Parse(c.text) != 0, c.parses) << c.text;
        EXPECT_EQ(tag.Id(), c.id) << c.text;
        EXPECT_EQ(tag.IsClosing(), c.closing) << c.text;
        EXPECT_EQ(tag.AttributeText().Str(), c.attributes) << c.text;
    }
    HtmlTag tag;
    ASSERT_TRUE(tag.Parse("x <a href=y>z"));
    EXPECT_EQ(tag.TagText().Str(), "<a href=y>");
    std::string longName = "<" + std::string(100, 'b') + ">";
    ASSERT_TRUE(tag.Parse(longName.c_str()));
    EXPECT_EQ(tag.Id(), TagUnknown);
}

struct AttributeCase {
    const char* tag;
    const char* name;
    bool present;
    const char* value;
};

const AttributeCase kAttributeCases[] = {
    {"<input username=\"u\" name=\"n\">", "name", true, "n"},
    {"<input username=\"u\">", "name", false, ""},
    {"<a title=\"name=z\" href=y>", "name", false, ""},
    {"<a title='x y href=z' href=\"real\">", "href", true, "real"},
    {"<a HREF=\"Mixed Case\">", "href", true, "Mixed Case"},
    {"<a href = \"spaced\">", "href", true, "spaced"},
    {"<input checked name=c>", "checked", true, ""},
    {"<input name=bare value=two words>", "value", true, "two"},
    {"<a title=\"never closed href=x>", "href", false, ""},
    {"<frame src=a.html noresize>", "noresize", true, ""},
};

TEST(HtmlTagTest, FindsAttributesByTheirWholeNameOutsideQuotedValues)
{
    for (const AttributeCase& c : kAttributeCases) {
        HtmlTag tag;
        ASSERT_TRUE(tag.Parse(c.tag)) << c.tag;
        EXPECT_EQ(tag.HasAttribute(c.name), c.present) << c.tag;
        std::string value = "unset";
        EXPECT_EQ(tag.GetAttributeValue(c.name, &value) != 0, c.present) << c.tag;
        if (c.present) {
            EXPECT_EQ(value, c.value) << c.tag;
        }
    }
    HtmlTag tag;
    ASSERT_TRUE(tag.Parse("<a HRef='x'>"));
    std::string name, value;
    ASSERT_TRUE(tag.GetAttribute("href", &name, &value));
    EXPECT_EQ(name, "HRef");
    EXPECT_EQ(value, "x");
}

TEST(HtmlTagTest, ReadsInputTypesFormFlagsFramesAndRefreshes)
{
    const std::pair<const char*, HtmlInputType> inputs[] = {
        {"<input>", InputText},          {"<input type=\"\">", InputText},     {"<input type=PASSWORD>", InputPassword},
        {"<input type=button>", InputButton}, {"<input type=CheckBox>", InputCheckbox}, {"<input type=radio>", InputRadio},
        {"<input type=image>", InputImage},   {"<input type=hidden>", InputHidden},     {"<input type=submit>", InputSubmit},
        {"<input type=file>", InputOther},
    };
    for (const auto& [text, type] : inputs) {
        HtmlInputTag input;
        ASSERT_TRUE(input.Parse(text));
        EXPECT_EQ(input.Type(), type) << text;
    }

    struct FormCase {
        const char* text;
        bool post;
        bool urlEncoded;
    };
    const FormCase forms[] = {
        {"<form>", true, true},
        {"<form method=GET action=/s>", false, true},
        {"<form method=post enctype=\"multipart/form-data\">", true, false},
        {"<form enctype=\"Application/X-WWW-Form-UrlEncoded\">", true, true},
    };
    for (const FormCase& c : forms) {
        HtmlFormTag form;
        ASSERT_TRUE(form.Parse(c.text));
        EXPECT_EQ(form.IsPost(), c.post) << c.text;
        EXPECT_EQ(form.IsUrlEncoded(), c.urlEncoded) << c.text;
    }

    HtmlFrameTag frame;
    ASSERT_TRUE(frame.Parse("<frame name=wmailmain src=\"/ym/Welcome\" noresize>"));
    EXPECT_EQ(frame.Name(), "wmailmain");
    EXPECT_EQ(frame.Source(), "/ym/Welcome");
    EXPECT_FALSE(frame.Resizable());

    HtmlMetaTag meta;
    std::string url;
    ASSERT_TRUE(meta.Parse("<meta http-equiv=\"Refresh\" content=\"0; URL=/next?a=1\">"));
    EXPECT_TRUE(meta.IsRefresh());
    ASSERT_TRUE(meta.RefreshUrl(&url));
    EXPECT_EQ(url, "/next?a=1");
    ASSERT_TRUE(meta.Parse("<meta http-equiv=refresh content=5>"));
    EXPECT_TRUE(meta.IsRefresh());
    EXPECT_FALSE(meta.RefreshUrl(&url));
    ASSERT_TRUE(meta.Parse("<meta name=refresh content=\"0; url=/x\">"));
    EXPECT_FALSE(meta.IsRefresh());
}

// The texts of the element entries with id, in index order.
std::vector<std::string> ElementTexts(const HtmlElement& element, int id)
{
    std::vector<std::string> texts;
    for (int i = element.Elements().First(id); i >= 0; i = element.Elements().Next(id, i))
        texts.emplace_back(element.ElementView(i));
    return texts;
}

TEST(HtmlElementTest, PairsStartAndEndTagsAndItemsWithoutEndTags)
{
    HtmlElement list;
    ASSERT_TRUE(list.LoadText("<ul><li>one<li>two</ul><ol><li>three</li><li>four</ol>"));
    EXPECT_EQ(ElementTexts(list, TagLi),
              (std::vector<std::string>{"<li>one", "<li>two", "<li>three</li>", "<li>four"}));

    HtmlElement divs;
    ASSERT_TRUE(divs.LoadText("<div>a<div>b</div>c</div><div>d"));
    EXPECT_EQ(ElementTexts(divs, TagDiv), (std::vector<std::string>{"<div>a<div>b</div>c</div>", "<div>b</div>"}));

    HtmlElement table;
    ASSERT_TRUE(table.LoadText("<table><tr><td>a<td>b</td><tr><td>c</TABLE>"));
    EXPECT_EQ(ElementTexts(table, TagTd), (std::vector<std::string>{"<td>a", "<td>b</td>", "<td>c"}));
    EXPECT_EQ(ElementTexts(table, TagTr), (std::vector<std::string>{"<tr><td>a<td>b</td>", "<tr><td>c"}));
    EXPECT_EQ(ElementTexts(table, TagTable).size(), 1u);

    HtmlElement definitions;
    ASSERT_TRUE(definitions.LoadText("<dl><dt>term<dd>meaning</dl>"));
    EXPECT_EQ(ElementTexts(definitions, TagDt), std::vector<std::string>{"<dt>term<dd>meaning"});
    EXPECT_EQ(ElementTexts(definitions, TagDd), std::vector<std::string>{"<dd>meaning"});

    HtmlElement comments;
    ASSERT_TRUE(comments.LoadText("<!-- a --><p>open<blink>x</blink>"));
    EXPECT_TRUE(ElementTexts(comments, TagComment).empty());
    EXPECT_TRUE(ElementTexts(comments, TagP).empty());
    EXPECT_TRUE(ElementTexts(comments, TagUnknown).empty());
    EXPECT_EQ(comments.FindTag(TagComment), 0);
    EXPECT_EQ(comments.TagOffset(1), 10);
    EXPECT_EQ(comments.ElementOffset(0), -1);
}

TEST(HtmlDocumentTest, KeepsTheOutermostHtmlElementAndItsTitle)
{
    HtmlDocument doc;
    EXPECT_FALSE(doc.LoadFrom("<body>no html start tag</body>"));
    EXPECT_EQ(doc.Tags().Count(), 0);

    ASSERT_TRUE(doc.LoadFrom("junk <HTML><head><title>\n\nYahoo! Mail</title></head>"
                             "<body><html>inner</html><p>x</p></body></html> trailing <a href=t>t</a>"));
    EXPECT_EQ(doc.Title(), "\n\nYahoo! Mail");
    EXPECT_TRUE(doc.View().starts_with("<HTML>"));
    EXPECT_TRUE(doc.View().ends_with("</body></html>"));
    EXPECT_LT(doc.FindTag(TagAnchor), 0);

    std::string withNul("<html><title>a\0b</title>", 24);
    ASSERT_TRUE(doc.Load(withNul.data(), static_cast<int>(withNul.size())));
    EXPECT_EQ(doc.Title(), "a b");
    ASSERT_TRUE(doc.LoadFrom("<html><body>no title"));
    EXPECT_EQ(doc.Title(), "");
}

const char kPage[] = R"(<html><body>
<frameset rows="*,*"><frame name=top src=t.html><frame name=wmailmain src=m.html></frameset>
<a href="one.html">One</a> <a name=anchor>no href</a>
<form name=first action="/a" method=get><input type=text name=q></form>
<form name="list" action="/list">
<table><tr><td>nav</td></tr></table>
<table>
<tr><td><input type=checkbox name=Mid value=1></td><td><a href=m1><img src=i.gif></a></td><td><a href=s1>Subject one</a></td></tr>
<tr><td><input type=checkbox name=Mid value=2></td><td><a href=s2>Subject two</a></td></tr>
</table>
<input type=radio name=choice value=a><input type=radio name=choice value=B checked>
</form>
</body></html>)";

TEST(HtmlElementTest, SearchesDownThePageThroughNestedElements)
{
    HtmlDocument doc;
    ASSERT_TRUE(doc.LoadFrom(kPage));

    HtmlFramesetElement frameset;
    ASSERT_GE(doc.FirstFrameset(frameset), 0);
    HtmlFrameTag frame;
    int f = frameset.FirstFrame(frame);
    ASSERT_GE(f, 0);
    EXPECT_EQ(frame.Name(), "top");
    ASSERT_GE(frameset.NextFrame(frame, f), 0);
    EXPECT_EQ(frame.Source(), "m.html");

    HtmlLinkElement link;
    int l = doc.FirstLink(link);
    ASSERT_GE(l, 0);
    EXPECT_EQ(link.Href(), "one.html");
    ASSERT_GE(l = doc.NextLink(link, l), 0);
    EXPECT_FALSE(link.HasHref());
    EXPECT_FALSE(link.LoadText("<b>not a link</b>"));

    HtmlFormElement form;
    int i = doc.FirstForm(form);
    ASSERT_GE(i, 0);
    EXPECT_EQ(form.Name(), "first");
    EXPECT_FALSE(form.FormTag().IsPost());
    ASSERT_GE(doc.NextForm(form, i), 0);
    EXPECT_EQ(form.Action(), "/list");
    EXPECT_EQ(form.Radios().Count(), 2);
    EXPECT_EQ(form.Radios().Name(), "choice");
    EXPECT_EQ(form.Radios().CheckedIndex(), 1);
    EXPECT_TRUE(form.Radios().CheckByValue("A"));
    HtmlInputTag checked;
    ASSERT_TRUE(form.Radios().GetChecked(checked));
    EXPECT_EQ(checked.Value(), "a");
    EXPECT_TRUE(form.HasCheckbox());
    HtmlFormElement notForm;
    EXPECT_FALSE(notForm.LoadText("<table><form></form></table>"));

    HtmlTableElement table;
    int t = form.FirstTable(table);
    ASSERT_GE(t, 0);
    ASSERT_GE(t = form.NextTable(table, t), 0);
    HtmlRowElement row;
    int r = table.FirstRow(row);
    ASSERT_GE(r, 0);
    HtmlAnchorTag last;
    ASSERT_GE(row.LastLink(last), 0);
    EXPECT_EQ(last.Href(), "s1");
    ASSERT_GE(r = table.NextRow(row, r), 0);
    EXPECT_LT(table.NextRow(row, r), 0);
    EXPECT_LT(form.NextTable(table, t), 0);
}

TEST(HtmlElementTest, FindElementSkipsTheElementItself)
{
    HtmlTableElement outer;
    ASSERT_TRUE(outer.LoadText("<table><tr><td><table><tr><td>inner</td></tr></table></td></tr></table>"));
    HtmlTableElement inner;
    ASSERT_GE(outer.FirstTable(inner), 0);
    EXPECT_TRUE(inner.View().find("inner") != std::string_view::npos);
    EXPECT_TRUE(inner.View().starts_with("<table><tr><td>inner"));
}

TEST(HtmlLoginFormTest, SendsUserIdPasswordAndHiddenInputsOnly)
{
    HtmlLoginForm form;
    ASSERT_TRUE(form.LoadText("<form action=\"/config/login\"><input type=hidden name=\".tries\" value=\"1\">"
                              "<input type=text name=search value=s><input type=text name=LOGIN>"
                              "<input type=password name=passwd><input type=checkbox name=keep value=y>"
                              "<input type=submit value=Go><input type=hidden name=done value=\"/a b\"></form>"));
    form.SetCredentials("p+ss w&rd", "alice@x", "login");
    BufferString body;
    ASSERT_TRUE(form.BuildBody(body));
    EXPECT_EQ(body.Str(), ".tries=1&LOGIN=alice%40x&passwd=p%2bss+w%26rd&done=%2fa+b");
}

struct TextCase {
    const char* html;
    bool dropLineBreaks;
    const char* text;
};

const TextCase kTextCases[] = {
    {"a &lt; b &gt; c &amp; d", false, "a < b > c & d"},
    {"&quot;q&quot; &apos;s&apos;&nbsp;x", false, "\"q\" 's' x"},
    {"&#65;&#066;&#9;", false, "AB\t"},
    {"&#256; &#1000; &#; &foo; &LT;", false, "&#256; &#1000; &#; &foo; &LT;"},
    {"<b>bold</b> <a href=\"x>y\">link</a>", false, "bold y\"link"},
    {"line one\r\nline two\n", false, "line one\r\nline two\r\n"},
    {"line one\r\nline two\n", true, "line oneline two"},
    {"<td\n>x</td>", false, "x"},
    {"<<nested>> tail", false, " tail"},
    {"<p title=\"&amp;\">&", false, "&"},
};

TEST(HtmlTextTest, ExtractsPlainTextWithEntitiesAndLineBreaks)
{
    for (const TextCase& c : kTextCases) {
        BufferString out;
        ASSERT_TRUE(HtmlElement::ExtractText(out, c.html, c.dropLineBreaks));
        EXPECT_EQ(out.Str(), c.text) << c.html;
    }
    int length = 0;
    EXPECT_STREQ(HtmlElement::DecodeEntity("&amp;rest", &length), "&");
    EXPECT_EQ(length, 5);
    EXPECT_EQ(HtmlElement::DecodeEntity("&unknown;", &length), nullptr);
}

} // namespace
