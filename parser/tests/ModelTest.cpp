// The message model around the parse: dates, the type table (extensions and printable types),
// the choice of the best alternative and the dropping of repeated text.

#include "charstring/CharString.h"
#include "parser/CContentInfo.h"
#include "parser/CDateTime.h"
#include "parser/CHeader.h"
#include "parser/CMessage.h"
#include "parser/CMultipartContent.h"
#include "parser/MimeTypesTable.h"
#include "parser/PartFileTypes.h"
#include "parser/tests/ParserTestSupport.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

using parser_test::DescribeTree;
using parser_test::Feed;
using parser_test::Str;

namespace {

std::unique_ptr<CContentInfo> InfoOf(const std::string& fields)
{
    parser_test::TestStream in(fields + "\r\n", Feed::Whole);
    CHeader header;
    return std::unique_ptr<CContentInfo>(header.Parse(in, eMimeText, eMimePlain));
}

TEST(DateTime, SecondsSince1970InTheFieldsZone)
{
    struct Row {
        CDateTime date;
        time_t seconds;
    };
    const Row rows[] = {
        {{1, 1, 1970, 0, 0, 0, 0}, 0},
        // Two-digit years (RFC 5322 4.3): 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999.
        {{1, 1, 49, 0, 0, 0, 0}, 2493072000},
        {{1, 1, 50, 0, 0, 0, 0}, -631152000},
        {{1, 1, 70, 0, 0, 0, 0}, 0},
        {{31, 12, 99, 23, 59, 59, 0}, 946684799},
        {{29, 2, 2000, 12, 0, 0, 0}, 951825600},
        {{1, 7, 2003, 10, 52, 37, 200}, 1057049557},
        {{1, 7, 2003, 4, 22, 37, -430}, 1057049557},
        {{32, 1, 2003, 0, 0, 0, 0}, 1044057600}, // the 32nd of January is the 1st of February
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.date._mktime(), row.seconds) << row.date.m_day << "." << row.date.m_month << "." << row.date.m_year;
}

struct ExtensionRow {
    const char* fields;
    const char* extension;
};

void ExpectExtensions(std::initializer_list<ExtensionRow> rows, const MimeTypesTable& table)
{
    for (const ExtensionRow& row : rows) {
        auto info = InfoOf(std::string(row.fields) + "\r\n");
        CharString extension = ExtensionForType(info.get(), table);
        EXPECT_EQ(Str(&extension), row.extension) << row.fields;
    }
}

TEST(TypeTable, ExtensionForType)
{
    ExpectExtensions({
        {"Content-Type: text/plain", ".txt"},
        {"Content-Type: TEXT/HTML", ".html"},
        {"Content-Type: image/jpeg", ".jpeg"},
        {"Content-Type: application/octet-stream; name=report.pdf", ".pdf"},
        {"Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"Data.ZIP\"", ".zip"},
        {"Content-Type: application/x-not-listed; name=\"C:\\\\dir\\\\photo.png\"", ".png"},
        {"Content-Type: application/octet-stream; name=link.url", ".url"},
        {"Content-Type: application/octet-stream; name=evil.lnk", ""},
        {"Content-Type: application/octet-stream; name=evil.pif", ""},
        {"Content-Type: application/octet-stream; name=run.desktop", ""},
        {"Content-Type: application/octet-stream; name=x.notanextension", ""},
        {"Content-Type: application/octet-stream; name=noextension", ""},
        {"Content-Type: text/x-not-listed", ".TXT"},
        {"Content-Type: x-world/vrml", ""},
        {"Content-Type: font/woff2", ".woff2"},
        {"Content-Type: html; charset=utf-8", ".TXT"},
    }, MimeTypesTable::System());
}

TEST(TypeTable, PrintableTypes)
{
    struct Row {
        const char* type;
        int printable;
    };
    const Row rows[] = {
        {"multipart/related", 1},         {"text/plain", 1},          {"text/html", 1},
        {"application/pdf", 1},           {"image/png", 1},           {"application/postscript", 1},
        {"application/octet-stream; name=a.url", 1}, {"application/msword", 0},
        {"application/zip", 0},           {"x-world/vrml", 0},
    };
    for (const Row& row : rows) {
        auto info = InfoOf(std::string("Content-Type: ") + row.type + "\r\n");
        EXPECT_EQ(IsPrintableType(info.get()), row.printable) << row.type;
    }
}

TEST(TypeTable, ReadsMimeTypesAndMailcapPrintCommands)
{
    std::string folder = qv::test::MakeTempDir("types");
    qv::test::WriteFile(folder + "/mime.types", "# comment\napplication/x-demo\tdmo dm2\ntext/x-note note\n"
                                                "application/x-other oth\n");
    qv::test::WriteFile(folder + "/mailcap", "# comment\napplication/x-demo; view %s; \\\n  print=lpr %s\n"
                                             "text/*; less %s; print=print-text %s\napplication/x-other; show %s\n");
    MimeTypesTable table(folder + "/mime.types", folder + "/mailcap");
    EXPECT_EQ(table.ExtensionFor("Application/X-Demo"), "dmo");
    EXPECT_EQ(table.TypeForExtension("DM2"), "application/x-demo");
    EXPECT_TRUE(table.HasPrintCommand("application/x-demo"));
    EXPECT_TRUE(table.HasPrintCommand("text/x-note"));
    EXPECT_FALSE(table.HasPrintCommand("application/x-other"));

    auto demo = InfoOf("Content-Type: application/x-demo\r\n");
    auto other = InfoOf("Content-Type: application/x-other\r\n");
    EXPECT_EQ(IsPrintableType(demo.get(), table), 1);
    EXPECT_EQ(IsPrintableType(other.get(), table), 0);
}

TEST(TypeTable, ExtensionsThatCannotNameAFileAreLeftOut)
{
    std::string folder = qv::test::MakeTempDir("types");
    qv::test::WriteFile(folder + "/mime.types", "application/cwl+json\tcwl.json\napplication/json-patch+json json-patch\n"
                                                "application/vnd.gentoo.gpkg gpkg.tar\napplication/x-later a.b later\n"
                                                "text/x-c++src c++ cc\n");
    ExpectExtensions({
        {"Content-Type: application/cwl+json", ""},
        {"Content-Type: application/json-patch+json", ""},
        {"Content-Type: application/vnd.gentoo.gpkg", ""},
        {"Content-Type: application/x-later", ".later"},
        {"Content-Type: application/octet-stream; name=main.c++", ""},
        {"Content-Type: application/octet-stream; name=main.cc", ".cc"},
        // An HTML part stays one whatever its charset makes of its enumerators.
        {"Content-Type: text/html; charset=utf-8", ".HTM"},
    }, MimeTypesTable(folder + "/mime.types", folder + "/none"));
}

std::string Alternative(const std::string& firstType, const std::string& secondType)
{
    return "Content-Type: multipart/alternative; boundary=a\r\n\r\n--a\r\nContent-Type: " + firstType +
           "\r\n\r\nfirst\r\n--a\r\nContent-Type: " + secondType + "\r\n\r\nsecond\r\n--a--\r\n";
}

TEST(Alternatives, TheLastPrintablePartElseTheFirst)
{
    struct Row {
        const char* first;
        const char* second;
        const char* best;
    };
    const Row rows[] = {
        {"text/plain", "text/html", "text/html[second]"},
        {"text/html", "text/plain", "text/plain[second]"},
        {"text/plain", "application/msword", "text/plain[first]"},
        {"application/msword", "application/zip", "application/msword[first]"},
    };
    for (const Row& row : rows) {
        auto message = parser_test::ParseText(Alternative(row.first, row.second), Feed::Whole);
        auto* multipart = dynamic_cast<CMultipartContent*>(message->GetMessageContent());
        ASSERT_NE(multipart, nullptr);
        EXPECT_EQ(DescribeTree(multipart->GetBestAlternative()), row.best) << row.first << ", " << row.second;
    }
}

TEST(Alternatives, AnEmptyPartIsNeverPreferred)
{
    struct Row {
        const char* label;
        std::string parts; // after the multipart's header
        const char* best;
    };
    const Row rows[] = {
        {"an empty part after the last delimiter",
         "--a\r\nContent-Type: text/plain\r\n\r\nfirst\r\n--a\r\nContent-Type: text/html\r\n\r\n<p>h</p>\r\n--a\r\n\r\n",
         "text/html[<p>h</p>]"},
        {"a blank line after the last delimiter",
         "--a\r\nContent-Type: text/plain\r\n\r\nfirst\r\n--a\r\nContent-Type: text/html\r\n\r\n<p>h</p>\r\n--a\r\n\r\n\r\n",
         "text/html[<p>h</p>]"},
        {"a last part of blanks and line breaks",
         "--a\r\nContent-Type: text/plain\r\n\r\nfirst\r\n--a\r\nContent-Type: text/html\r\n\r\n \t\r\n\r\n--a--\r\n",
         "text/plain[first]"},
        {"an empty printable part before one that is not printable",
         "--a\r\nContent-Type: text/plain\r\n\r\n\r\n--a\r\nContent-Type: application/msword\r\n\r\ndoc\r\n--a--\r\n",
         "application/msword[doc]"},
        {"a related multipart without parts",
         "--a\r\n\r\ntext\r\n--a\r\nContent-Type: multipart/related; boundary=r\r\n\r\n--r--\r\n--a--\r\n",
         "text/plain[text]"},
    };
    for (const Row& row : rows) {
        auto message = parser_test::ParseText("Content-Type: multipart/alternative; boundary=a\r\n\r\n" + row.parts,
                                              Feed::Whole);
        auto* multipart = dynamic_cast<CMultipartContent*>(message->GetMessageContent());
        ASSERT_NE(multipart, nullptr);
        EXPECT_EQ(DescribeTree(multipart->GetBestAlternative()), row.best) << row.label;
    }
}

std::string TextThenHtml(const std::string& mailer, const std::string& base)
{
    return "X-Mailer: " + mailer + "\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\n\r\nHelloWorld\r\n"
           "--m\r\nContent-Type: text/html\r\nContent-Base: " + base + "\r\n\r\n<p>HelloWorld</p>\r\n--m--\r\n";
}

TEST(ExtraHtmlSection, RepeatedTextBeforeHtmlIsDroppedForMozillaOnly)
{
    struct Row {
        const char* label;
        std::string text;
        const char* tree;
    };
    const Row rows[] = {
        {"Mozilla, base quotes the text", TextThenHtml("Mozilla 4.7 [en]", "\"HelloWorld"),
         "multipart/mixed(text/html[<p>HelloWorld</p>])"},
        {"another mailer", TextThenHtml("Other 1.0", "\"HelloWorld"),
         "multipart/mixed(text/plain[HelloWorld] text/html[<p>HelloWorld</p>])"},
        {"base does not match", TextThenHtml("Mozilla 4.7", "\"Goodbye"),
         "multipart/mixed(text/plain[HelloWorld] text/html[<p>HelloWorld</p>])"},
        {"base longer than the text", TextThenHtml("Mozilla 4.7", "\"HelloWorldAndMore"),
         "multipart/mixed(text/plain[HelloWorld] text/html[<p>HelloWorld</p>])"},
        {"base of a quote alone", TextThenHtml("Mozilla 4.7", "\""),
         "multipart/mixed(text/plain[HelloWorld] text/html[<p>HelloWorld</p>])"},
    };
    for (const Row& row : rows) {
        auto message = parser_test::ParseText(row.text, Feed::Whole);
        EXPECT_EQ(DescribeTree(message->GetMessageContent()), row.tree) << row.label;
    }
}

} // namespace
