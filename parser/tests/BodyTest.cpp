// Body decoding: the message file's stuffing, multipart splitting (RFC 2046), transfer
// decodings, embedded messages, the nesting limit, and large parts, which go straight into their
// body files. Every row runs twice: the message file whole and one byte at a time.

#include "charstring/AsciiText.h"
#include "charstring/DLinkedList.h"
#include "parser/CContent.h"
#include "parser/CDiscreteContent.h"
#include "parser/CHeader.h"
#include "parser/CMessage.h"
#include "parser/ParseMessage.h"
#include "parser/ParserFailure.h"
#include "parser/ParserLimits.h"
#include "parser/ParserLog.h"
#include "parser/PartReader.h"
#include "parser/tests/ParserTestSupport.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

using parser_test::DescribeTree;
using parser_test::Feed;

namespace {

struct BodyRow {
    const char* label;
    std::string text; // the message as written (it is stored, stuffed, first)
    std::string tree; // DescribeTree of its body
};

const std::string kMixed = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";

// A multipart of two text parts whose Content-Type ends with boundaryParameter (the boundary
// as the header writes it).
std::string TwoParts(const std::string& boundaryParameter, const std::string& boundary)
{
    return "Content-Type: multipart/mixed; boundary=" + boundaryParameter + "\r\n\r\n--" + boundary +
           "\r\n\r\none\r\n--" + boundary + "\r\n\r\ntwo\r\n--" + boundary + "--\r\n";
}

// Boundaries far beyond RFC 2046's 70 characters, of base64 text ("/" and "+" in it).
std::string LongBoundary(std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += "Qm91bmRhcnk/+w";
    return text.substr(0, length);
}
const std::string k816 = LongBoundary(816);
const std::string k7116 = LongBoundary(7116);
const std::string kLongestToken = LongBoundary(16 * 1024);
const std::string kBlankEnded = [] {
    std::string text;
    while (text.size() < 699)
        text += "Long boundary with blanks ";
    return text.substr(0, 699) + " ";
}();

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
    {"uuencoded parts are decoded, one without a begin line kept as it came",
     kMixed + "--b\r\nContent-Type: text/plain; name=hello.txt\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\n"
              "begin 644 hello.txt\r\n,:&5L;&\\@=V]R;&0*\r\n`\r\nend\r\n--b\r\nContent-Type: image/png\r\n"
              "Content-Transfer-Encoding: uuencode\r\n\r\nnot encoded\r\n--b--\r\n",
     "multipart/mixed(text/plain[hello world\\n] image/png[not encoded])"},
    {"ISO-2022-JP text becomes Shift-JIS",
     "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n\x1b$B0!\x1b(B\r\n", "text/plain[\\x88\\x9F\\r\\n]"},
    {"ISO-2022-JP with half-width katakana",
     "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n(=\x1b(I_\x1b$B&X\x1b(I_\x1b(B)\x1b(II\x1b(B\r\n",
     "text/plain[(=\\xDF\\x83\\xD6\\xDF)\\xC9\\r\\n]"},
    {"ISO-2022-JP in base64",
     "Content-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: base64\r\n\r\nGyRCMCEbKEIK\r\n",
     "text/plain[\\x88\\x9F\\n]"},
    {"ISO-8859-2 text is copied", "Content-Type: text/plain; charset=iso-8859-2\r\n\r\na\xFF" "b\r\n",
     "text/plain[a\\xFFb\\r\\n]"},
    {"parts of unknown or broken types are kept as their bytes",
     kMixed + "--b\r\nContent-Type: x-world/vrml\r\n\r\nworld\r\n--b\r\nContent-Type: font/woff2\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\nd09GMg==\r\n--b\r\nContent-Type: BINARY; name=x\r\n\r\n"
              "\x01\x02\r\n--b--\r\n",
     "multipart/mixed(x-world/vrml[world] font/woff2[wOF2] BINARY/[\\x01\\x02])"},
    {"a message typed without a subtype keeps its body", "Content-Type: html; charset=utf-8\r\n\r\n<p>x</p>\r\n",
     "html/[<p>x</p>\\r\\n]"},
    {"delimiter at the very start of the body, none at the end", kMixed + "--b\r\n\r\nx\r\n--b\r\n",
     "multipart/mixed(text/plain[x])"},

    // A multipart without a delimiter line keeps its text, and what comes after it.
    {"no delimiter: the text is the one part", kMixed + "no delimiter here\r\n",
     "multipart/mixed(text/plain[no delimiter here\\r\\n])"},
    {"a lone close delimiter: the text before it is the one part",
     "Content-Type: multipart/alternative; boundary=b\r\n\r\n<p>News</p>\r\n--b--\r\nepilogue\r\n",
     "multipart/alternative(text/plain[<p>News</p>])"},
    {"no boundary parameter", "Content-Type: multipart/mixed\r\n\r\n--b\r\n\r\nx\r\n",
     "multipart/mixed(text/plain[--b\\r\\n\\r\\nx\\r\\n])"},
    {"an empty multipart inside another, and a cut message",
     kMixed + "--b\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n\r\n--b\r\n\r\nafter\r\n"
              "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: cut\r\nContent-Type: multipart/mixed; "
              "boundary=c\r\n\r\ncut before its parts\r\n--b--\r\n",
     "multipart/mixed(multipart/alternative() text/plain[after] "
     "message/rfc822{cut: multipart/mixed(text/plain[cut before its parts])})"},

    // RFC 2046 5.1.1: a delimiter of an enclosing multipart ends every part inside it.
    {"an unclosed inner multipart ends at the next outer delimiter",
     kMixed + "--b\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\n--i\r\n\r\np\r\n"
              "--i\r\nContent-Type: text/html\r\n\r\nh\r\n--b\r\nContent-Type: image/gif\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n--b\r\nContent-Type: message/rfc822\r\n\r\n"
              "Subject: s\r\n\r\nm\r\n--b--\r\n",
     "multipart/mixed(multipart/alternative(text/plain[p] text/html[h]) image/gif[GIF89a] message/rfc822{s: text/plain[m]})"},
    {"and at the outer close delimiter",
     kMixed + "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: s\r\nContent-Type: multipart/mixed; boundary=i\r\n\r\n"
              "--i\r\n\r\nin\r\n--b--\r\n--b\r\n\r\nepilogue\r\n",
     "multipart/mixed(message/rfc822{s: multipart/mixed(text/plain[in])})"},

    {"a quoted boundary with a run of spaces",
     "Content-Type: multipart/mixed; boundary=\"a  b\"\r\n\r\n--a  b\r\n\r\nx\r\n--a  b--\r\n",
     "multipart/mixed(text/plain[x])"},
    // A boundary is found however long it is: unquoted up to the longest token of a header
    // (16 KiB), quoted (or in RFC 2231 sections) up to the header's limit.
    {"a quoted boundary of 816 characters", TwoParts("\"" + k816 + "\"", k816),
     "multipart/mixed(text/plain[one] text/plain[two])"},
    {"an unquoted boundary of 7116 characters", TwoParts(k7116, k7116),
     "multipart/mixed(text/plain[one] text/plain[two])"},
    {"a boundary of 7116 characters in RFC 2231 sections",
     TwoParts("x;\r\n boundary*0=\"" + k7116.substr(0, 4000) + "\";\r\n boundary*1=" + k7116.substr(4000), k7116),
     "multipart/mixed(text/plain[one] text/plain[two])"},
    {"an unquoted boundary of 16 KiB", TwoParts(kLongestToken, kLongestToken),
     "multipart/mixed(text/plain[one] text/plain[two])"},
    // The delimiter is the boundary as written, its final blank included: a line that lacks
    // that blank is text (RFC 2046 5.1.1 allows blanks in a boundary, though not at its end).
    {"a quoted boundary of 700 characters with blanks, a blank at its end",
     "Content-Type: multipart/mixed; boundary=\"" + kBlankEnded + "\"\r\n\r\n--" + kBlankEnded +
         "\r\n\r\none\r\n--" + kBlankEnded + "\r\n\r\n--" + kBlankEnded.substr(0, 699) + "\r\ntwo\r\n--" +
         kBlankEnded + "--\r\n",
     "multipart/mixed(text/plain[one] text/plain[--" + kBlankEnded.substr(0, 699) + "\\r\\ntwo])"},
    {"a charset parameter on a multipart",
     "Content-Type: multipart/alternative; boundary=a; charset=utf-8\r\n\r\n--a\r\n\r\np\r\n"
     "--a\r\nContent-Type: text/html; charset=x-no-such-charset\r\n\r\nh\r\n--a--\r\n",
     "multipart/alternative(text/plain[p] text/html[h])"},
    {"a header that begins with a blank line",
     " \r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n", "multipart/mixed(text/plain[x])"},

    // Headers without the empty line before their body.
    {"message body after the last field", "Subject: s\r\nbody line\r\nmore\r\n", "text/plain[body line\\r\\nmore\\r\\n]"},
    {"part body after the last field",
     kMixed + "--b\r\nContent-Type: text/html\r\n<p>x</p>\r\n--b\r\nno header at all\r\n--b--\r\n",
     "multipart/mixed(text/html[<p>x</p>] text/plain[no header at all])"},

    // A line that is no field among the fields is passed over: the fields after it still count.
    {"a field name with a blank in it",
     "Subject: s\r\nX-Mailer Info: some script\r\nContent-Type: application/pdf\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQ=\r\n",
     "application/pdf[%PDF-1.4]"},

    // An attached message in a transfer encoding is read decoded, its line breaks made CR LF.
    {"attached message in base64",
     kMixed + "--b\r\nContent-Type: message/rfc822\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         qv::text::Base64Lines("Subject: in\r\nContent-Type: multipart/mixed; boundary=c\r\n\r\n--c\r\n\r\nx\r\n--c--\r\n") +
         "--b--\r\n",
     "multipart/mixed(message/rfc822{in: multipart/mixed(text/plain[x])})"},
    {"attached message in base64 with LF lines",
     kMixed + "--b\r\nContent-Type: message/rfc822\r\nContent-Transfer-Encoding: BASE64\r\n\r\n" +
         qv::text::Base64Lines("Subject: in\n\nbody\n") + "--b--\r\n",
     "multipart/mixed(message/rfc822{in: text/plain[body\\r\\n]})"},
    {"attached message in quoted-printable",
     kMixed + "--b\r\nContent-Type: message/rfc822\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
              "Subject: a=3Db\r\n\r\nlong =\r\nline\r\n--b--\r\n",
     "multipart/mixed(message/rfc822{a=b: text/plain[long line]})"},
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

// Bytes the heap holds in use (what glibc's malloc hands out; 0 where another allocator runs,
// as under AddressSanitizer).
std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

TEST(Limits, AMessageKeepsNoMorePartsAndAddressesThanItsLimits)
{
    std::string to = "To: ";
    for (std::size_t i = 0; i < kMaxAddressesPerMessage + 10; ++i)
        to += "a@b,";
    std::string text = to + "\r\n" + kMixed;
    for (std::size_t i = 0; i < kMaxPartsPerMessage + 10; ++i)
        text += "--b\r\n\r\n";
    text += "--b\r\nContent-Type: text/plain; name=late.txt\r\n\r\nlate\r\n--b--\r\n";

    SetParserLogSink(KeepLine);
    g_logged.clear();
    const std::size_t before = HeapInUse();
    auto message = parser_test::ParseText(text, Feed::Whole);
    const std::size_t held = HeapInUse() - std::min(before, HeapInUse());
    SetParserLogSink(nullptr);

    EXPECT_EQ(parser_test::PartCount(message->GetMessageContent()), kMaxPartsPerMessage);
    EXPECT_EQ(message->GetMessageHeader()->GetHeaderTo()->GetCount(), kMaxAddressesPerMessage);
    EXPECT_EQ(g_logged, (std::vector<std::string>{
                            "3 The message has more addresses than are kept; the addresses after them are dropped.",
                            "3 The message has more parts than are kept; the parts after them are skipped."}));
    // Each part costs what it holds, not a buffer of its own: 10,000 empty parts took 100 MB when
    // each reserved 10 KiB.
    EXPECT_LT(held, std::size_t{32} << 20);
}

TEST(BodyDecoding, NoTemporaryFileIsNeeded)
{
    // Parts are decoded as they are read, and an embedded message is read where it stands: a
    // temporary folder that does not exist is never missed.
    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved ? saved : "";
    setenv("TMPDIR", (qv::test::MakeTempDir("tmp") + "/missing").c_str(), 1);
    auto message = parser_test::ParseText(
        kMixed + "--b\r\nContent-Type: text/plain; charset=iso-2022-jp\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                 "GyRCMCEbKEI=\r\n--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: x\r\n\r\ny\r\n--b--\r\n",
        Feed::Whole);
    saved ? setenv("TMPDIR", before.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_EQ(DescribeTree(message->GetMessageContent()),
              "multipart/mixed(text/plain[\\x88\\x9F] message/rfc822{x: text/plain[y]})");
}

// Hands out its bytes in windows of a fixed size, each in the same buffer (as a file's stream
// buffer does), so that a reader that keeps a view of a window it has passed reads wrong bytes.
class PiecesBuf : public std::streambuf {
public:
    PiecesBuf(std::string bytes, std::size_t piece) : m_bytes(std::move(bytes)), m_piece(piece) {}

protected:
    int_type underflow() override
    {
        if (m_pos >= m_bytes.size())
            return traits_type::eof();
        m_window.assign(m_piece, '#');
        m_window.assign(m_bytes, m_pos, std::min(m_piece, m_bytes.size() - m_pos));
        m_pos += m_window.size();
        setg(m_window.data(), m_window.data(), m_window.data() + m_window.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string m_bytes;
    std::size_t m_piece;
    std::size_t m_pos = 0;
    std::string m_window;
};

TEST(PartReading, DelimitersAreFoundWhereverTheWindowsOfTheStreamEnd)
{
    struct Row {
        const char* label;
        std::string in;
        std::string text;
        PartEnd end;
        std::string rest; // what the stream still holds after the part
    };
    const Row rows[] = {
        {"delimiter takes the line break before it", "one\r\ntwo\r\n--b\r\nnext", "one\r\ntwo", PartEnd::Delimiter,
         "next"},
        {"close delimiter with padding", "x\r\n--b-- \t\r\nepilogue", "x", PartEnd::CloseDelimiter, "epilogue"},
        {"delimiter at the very start", "--b\r\nnext", "", PartEnd::Delimiter, "next"},
        {"delimiter at the end of the input", "x\r\n--b", "x", PartEnd::Delimiter, ""},
        {"lines that only begin like one", "a\r\n--bX\r\n--b-x\r\n-\r\n--\r\n--b\r\n", "a\r\n--bX\r\n--b-x\r\n-\r\n--",
         PartEnd::Delimiter, ""},
        {"delimiter without its CR LF before it", "a--b\r\n-b\r\n--b\r\n", "a--b\r\n-b", PartEnd::Delimiter, ""},
        {"bare CR and LF are text", "a\rb\nc\r\r\n\r--b\r\n--b\r\n", "a\rb\nc\r\r\n\r--b", PartEnd::Delimiter, ""},
        {"delimiter followed by a bare CR", "a\r\n--b\rc\r\n--b\r\n", "a\r\n--b\rc", PartEnd::Delimiter, ""},
        {"no delimiter: the line break at the end stays", "a\r\n-\r\n", "a\r\n-\r\n", PartEnd::EndOfInput, ""},
        {"empty input", "", "", PartEnd::EndOfInput, ""},
    };
    for (const Row& row : rows) {
        for (std::size_t piece : {1, 2, 3, 4, 5, 7, 64}) {
            SCOPED_TRACE(std::string(row.label) + ", windows of " + std::to_string(piece));
            PiecesBuf buf(row.in, piece);
            std::istream in(&buf);
            std::string text;
            EXPECT_EQ(ReadPart(in, "b", [&](std::string_view bytes) { text.append(bytes); }), row.end);
            EXPECT_EQ(text, row.text);
            in.clear();
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), row.rest);

            // The same part as a stream of its own, read where the scanner leaves its pieces.
            PiecesBuf again(row.in, piece);
            PartStreamBuf part(&again, "b");
            std::istream partText(&part);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(partText), {}), row.text);
            EXPECT_EQ(part.Finish(), row.end);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(&again), {}), row.rest);
        }
    }
}

TEST(PartReading, APartAsAStreamOfItsOwn)
{
    for (std::size_t piece : {1, 3, 64}) {
        PiecesBuf buf("Subject: s\r\n\r\nbody\r\n--b--\r\nepilogue", piece);
        PartStreamBuf part(&buf, "b");
        std::istream text(&part);
        std::string line;
        ASSERT_TRUE(std::getline(text, line));
        EXPECT_EQ(line, "Subject: s\r");
        EXPECT_EQ(part.Finish(), PartEnd::CloseDelimiter) << piece;
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(&buf), {}), "epilogue");
    }
}

// A message whose parts together hold more than a message may keep in memory.
std::string ManyParts(std::size_t parts, std::size_t bytesEach)
{
    std::string text = kMixed;
    for (std::size_t i = 0; i < parts; ++i)
        text += "--b\r\nContent-Type: application/octet-stream\r\n\r\n" + std::string(bytesEach, 'a' + static_cast<char>(i)) + "\r\n";
    return text + "--b--\r\n";
}

TEST(LargeParts, ALargePartIsDecodedStraightIntoItsBodyFile)
{
    const std::string folder = parser_test::UseNewInstallFolder();
    std::string data;
    for (std::size_t i = 0; data.size() < kPartMemoryBytes + 1000; ++i)
        data += static_cast<char>(i * 7 % 251);
    const std::string text = kMixed + "--b\r\nContent-Type: text/plain\r\n\r\nsee the file\r\n"
                                      "--b\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                             qv::text::Base64Lines(data) + "--b--\r\n";
    for (Feed feed : parser_test::kFeeds) {
        SCOPED_TRACE(parser_test::FeedName(feed));
        auto message = parser_test::ParseText(text, feed);
        auto* small = dynamic_cast<CDiscreteContent*>(parser_test::PartAt(message->GetMessageContent(), 0));
        auto* large = dynamic_cast<CDiscreteContent*>(parser_test::PartAt(message->GetMessageContent(), 1));
        ASSERT_TRUE(small && large);
        EXPECT_EQ(small->GetDiscreteContentBuf(), "see the file");
        EXPECT_TRUE(small->GetBodyFile().empty());
        const std::string file = large->GetBodyFile();
        EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(folder + "/Messages/Body"));
        EXPECT_EQ(std::filesystem::path(file).extension(), ".pdf");
        EXPECT_TRUE(large->GetDiscreteContentBuf().empty());
        EXPECT_EQ(large->GetDecodedSize(), data.size());
        EXPECT_EQ(qv::test::ReadFile(file), data);
        EXPECT_EQ(large->GetDecodedPrefix(5), data.substr(0, 5));
        message.reset();
        EXPECT_FALSE(std::filesystem::exists(file)) << "a file no one took is removed with its part";
    }
}

TEST(LargeParts, AMessageKeepsNoMoreThanItsShareInMemory)
{
    parser_test::UseNewInstallFolder();
    const std::size_t each = kPartMemoryBytes - 1000;
    const std::size_t parts = kMessageMemoryBytes / each + 3;
    auto message = parser_test::ParseText(ManyParts(parts, each), Feed::Whole);
    std::size_t inMemory = 0;
    std::size_t inFiles = 0;
    for (std::size_t i = 0; i < parts; ++i) {
        auto* leaf = dynamic_cast<CDiscreteContent*>(parser_test::PartAt(message->GetMessageContent(), i));
        ASSERT_NE(leaf, nullptr);
        ASSERT_EQ(leaf->GetDecodedSize(), each);
        EXPECT_EQ(leaf->GetDecodedPrefix(1), std::string(1, 'a' + static_cast<char>(i)));
        inMemory += leaf->GetDiscreteContentBuf().size();
        inFiles += leaf->GetBodyFile().empty() ? 0 : 1;
    }
    EXPECT_LE(inMemory, kMessageMemoryBytes);
    EXPECT_GE(inFiles, 3u);
}

TEST(LargeParts, AFileThatCannotBeMadeOrWrittenIsAFailureOfTheMachine)
{
    const std::string large = kMixed + "--b\r\nContent-Type: application/octet-stream\r\n\r\n" +
                              std::string(kPartMemoryBytes + 1, 'x') + "\r\n--b--\r\n";
    // No Body folder can be made: a file stands where the Messages folder belongs.
    const std::string folder = parser_test::UseNewInstallFolder();
    qv::test::WriteFile(folder + "/Messages", "not a folder");
    EXPECT_THROW(parser_test::ParseText(large, Feed::Whole), MachineFailure);

    // The disk fills up while the part is written: the file that was begun is gone again.
    const std::string other = parser_test::UseNewInstallFolder();
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = kPartMemoryBytes / 2;
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(parser_test::ParseText(large, Feed::Whole), MachineFailure);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(std::filesystem::is_empty(other + "/Messages/Body"));
}

} // namespace
