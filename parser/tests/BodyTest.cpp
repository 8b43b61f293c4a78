// Body decoding: the message file's stuffing, multipart splitting (RFC 2046), transfer
// decodings, embedded messages, the nesting limit and the temporary files. Every row runs twice:
// the message file whole and one byte at a time.

#include "parser/CContent.h"
#include "parser/CMessage.h"
#include "parser/ParseMessage.h"
#include "parser/ParserLimits.h"
#include "parser/ParserLog.h"
#include "parser/TempStream.h"
#include "parser/tests/ParserTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

using parser_test::DescribeTree;
using parser_test::Feed;

namespace {

struct BodyRow {
    const char* label;
    std::string text; // the message as written (it is stored, stuffed, first)
    std::string tree; // DescribeTree of its body
};

const std::string kMixed = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";

const BodyRow kRows[] = {
    {"single part keeps dot lines and its last line break", "Subject: s\r\n\r\n.\r\n..x\r\n-.y\r\nend\r\n",
     "text/plain[.\\r\\n..x\\r\\n-.y\\r\\nend\\r\\n]"},
    {"line break before a delimiter belongs to it",
     kMixed + "preamble\r\n--b\r\nContent-Type: text/plain\r\n\r\none\r\n--b\r\n\r\ntwo\r\n\r\n--b--\r\nepilogue\r\n",
     "multipart/mixed(text/plain[one] text/plain[two\\r\\n])"},
    {"white space after a delimiter", kMixed + "--b \t\r\n\r\none\r\n--b--  \r\n",
     "multipart/mixed(text/plain[one])"},
    {"a line that only begins like a delimiter is text",
     kMixed + "--b\r\n\r\na\r\n--bX\r\n--b-x\r\n---b\r\n--b--\r\n",
     "multipart/mixed(text/plain[a\\r\\n--bX\\r\\n--b-x\\r\\n---b])"},
    {"missing close delimiter: the last part runs to the end", kMixed + "--b\r\n\r\nlast\r\n",
     "multipart/mixed(text/plain[last\\r\\n])"},
    {"empty multipart", kMixed + "--b--\r\n", "multipart/mixed()"},
    {"binary part keeps its exact bytes",
     kMixed + "--b\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n"
              ".\r\n..two\r\n-.\r\n\r\n\r\n--b--\r\n",
     "multipart/mixed(application/octet-stream[.\\r\\n..two\\r\\n-.\\r\\n\\r\\n])"},
    {"nested multiparts with preambles and epilogues",
     kMixed + "--b\r\nContent-Type: multipart/alternative; boundary=inner\r\n\r\nin-preamble\r\n"
              "--inner\r\nContent-Type: text/plain\r\n\r\np\r\n--inner\r\nContent-Type: text/html\r\n\r\nh\r\n"
              "--inner--\r\nin-epilogue\r\n--b\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n\r\n"
              "R0lGODlh\r\n--b--\r\n",
     "multipart/mixed(multipart/alternative(text/plain[p] text/html[h]) image/gif[GIF89a])"},
    {"digest parts default to embedded messages",
     "Content-Type: multipart/digest; boundary=d\r\n\r\n--d\r\n\r\nSubject: one\r\n\r\n1\r\n--d\r\n\r\n"
     "Subject: two\r\n\r\n2\r\n--d--\r\n",
     "multipart/digest(message/rfc822{one: text/plain[1]} message/rfc822{two: text/plain[2]})"},
    {"embedded message",
     kMixed + "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\nContent-Type: multipart/mixed; "
              "boundary=c\r\n\r\n--c\r\n\r\nin\r\n--c--\r\n--b--\r\n",
     "multipart/mixed(message/rfc822{inner: multipart/mixed(text/plain[in])})"},
    {"quoted-printable keeps stray 8-bit bytes",
     "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
     "caf\xE9 caf=E9 =\r\nsoft\r\n",
     "text/plain[caf\\xE9 caf\\xE9 soft\\r\\n]"},
    {"base64 skips invalid characters",
     "Content-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBE-Ri0x\r\nLjQ=\r\n",
     "application/pdf[%PDF-1.4]"},
    {"ISO-2022-JP text becomes Shift-JIS",
     "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n\x1b$B0!\x1b(B\r\n", "text/plain[\\x88\\x9F\\r\\n]"},
    {"ISO-2022-JP in base64",
     "Content-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: base64\r\n\r\nGyRCMCEbKEIK\r\n",
     "text/plain[\\x88\\x9F\\n]"},
    {"ISO-8859-2 text is copied", "Content-Type: text/plain; charset=iso-8859-2\r\n\r\na\xFF" "b\r\n",
     "text/plain[a\\xFFb\\r\\n]"},
    {"unknown type is skipped",
     kMixed + "--b\r\nContent-Type: x-world/vrml\r\n\r\nworld\r\n--b\r\n\r\nafter\r\n--b--\r\n",
     "multipart/mixed(x-world/vrml<skipped> text/plain[after])"},
    {"delimiter at the very start of the body, none at the end", kMixed + "--b\r\n\r\nx\r\n--b\r\n",
     "multipart/mixed(text/plain[x])"},
};

TEST(BodyDecoding, EveryRowWholeAndByteByByte)
{
    for (const BodyRow& row : kRows) {
        for (Feed feed : parser_test::kFeeds) {
            SCOPED_TRACE(std::string(row.label) + ", " + parser_test::FeedName(feed));
            auto message = parser_test::ParseText(row.text, feed);
            EXPECT_EQ(DescribeTree(message->GetMessageContent()), row.tree);
        }
    }
}

TEST(BodyDecoding, StuffingIsRemovedOnceForTheWholeMessage)
{
    // The stored form as a fetcher writes it: RFC 1939's doubled dots and the end line.
    const std::string stored = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\n"
                               "..\r\n..abc\r\n-.\r\n--b\r\n\r\n...\r\n--b--\r\n.\r\nnot part of it\r\n";
    for (Feed feed : parser_test::kFeeds) {
        auto message = parser_test::ParseStored(stored, feed);
        EXPECT_EQ(DescribeTree(message->GetMessageContent()),
                  "multipart/mixed(text/plain[.\\r\\n.abc\\r\\n-.] text/plain[..])")
            << parser_test::FeedName(feed);
    }
}

TEST(BodyDecoding, MultipartWithoutAnyDelimiterCannotBeParsed)
{
    for (Feed feed : parser_test::kFeeds) {
        try {
            parser_test::ParseText(kMixed + "no delimiter here\r\n", feed);
            ADD_FAILURE() << "parsed";
        } catch (const char* text) {
            EXPECT_STREQ(text, "Multipart Message Parse Error");
        }
    }
}

TEST(BodyDecoding, MissingOrFailedStreamIsRefused)
{
    EXPECT_THROW(ParseMessage(nullptr), const char*);
    parser_test::TestStream failed("Subject: s\r\n\r\n.\r\n", Feed::Whole);
    failed.setstate(std::ios::failbit);
    try {
        ParseMessage(&failed);
        ADD_FAILURE() << "parsed";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Invalid Parameter(s).");
    }
}

// A multipart inside a multipart inside ... far beyond any real message.
std::string DeeplyNested(int levels)
{
    std::string text = "Content-Type: multipart/mixed; boundary=b0\r\n\r\n";
    for (int i = 1; i < levels; ++i)
        text += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n";
    text += "--b" + std::to_string(levels - 1) + "\r\n\r\ninnermost\r\n";
    for (int i = levels - 1; i >= 0; --i)
        text += "--b" + std::to_string(i) + "--\r\n";
    return text;
}

int Depth(const CContent* content)
{
    int deepest = 0;
    for (unsigned long i = 0; i < parser_test::PartCount(content); ++i)
        deepest = std::max(deepest, Depth(parser_test::PartAt(content, i)));
    return 1 + deepest;
}

TEST(BodyDecoding, NestingDepthIsCapped)
{
    auto shallow = parser_test::ParseText(DeeplyNested(5), Feed::Whole);
    EXPECT_EQ(Depth(shallow->GetMessageContent()), 6); // five multiparts and the text
    auto deep = parser_test::ParseText(DeeplyNested(5000), Feed::Whole);
    // Multiparts down to the limit, and at the limit one whose parts are skipped.
    EXPECT_EQ(Depth(deep->GetMessageContent()), kMaxNestingDepth + 1);

    std::string embedded;
    for (int i = 0; i < 5000; ++i)
        embedded += "Content-Type: message/rfc822\r\n\r\n";
    auto messages = parser_test::ParseText(embedded + "Subject: innermost\r\n\r\nx\r\n", Feed::Whole);
    EXPECT_NE(messages->GetMessageContent(), nullptr);
}

std::vector<std::string> g_logged;

void KeepLine(int level, const char* text)
{
    g_logged.push_back(std::to_string(level) + " " + text);
}

TEST(BodyDecoding, IrregularEncodingIsLoggedAndTheMessageKept)
{
    SetParserLogSink(KeepLine);
    g_logged.clear();
    auto message = parser_test::ParseText(
        "Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n\r\nR0lG!ODlh\r\n", Feed::Whole);
    SetParserLogSink(nullptr);
    EXPECT_EQ(DescribeTree(message->GetMessageContent()), "image/gif[GIF89a]");
    EXPECT_EQ(g_logged, std::vector<std::string>{"3 possibly corrupted data"});
}

TEST(BodyDecoding, TemporaryFilesStayInAPrivateFolderAndAreGone)
{
    auto message = parser_test::ParseText(
        kMixed + "--b\r\nContent-Type: text/plain; charset=iso-2022-jp\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                 "GyRCMCEbKEI=\r\n--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: x\r\n\r\ny\r\n--b--\r\n",
        Feed::Whole);
    EXPECT_EQ(DescribeTree(message->GetMessageContent()),
              "multipart/mixed(text/plain[\\x88\\x9F] message/rfc822{x: text/plain[y]})");
    const std::string& folder = ParserTempFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
