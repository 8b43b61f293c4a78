// The comparisons of the printing instructions (logic codes, squeezed blanks, case, empty
// texts and keywords) and the text of HTML parts without their tags.

#include "charstring/CharString.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/ruleengine/BodyScan.h"
#include "printing/ruleengine/InstructionTest.h"
#include "printing/ruleengine/MatchBody.h"
#include "printing/ruleengine/MatchText.h"
#include "printing/ruleengine/RuleEngineHost.h"
#include "printing/ruleengine/tests/RuleEngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::rules;
using re_test::RecordingUtility;

const std::string kInvalidLogic = "RuleEngine found invalid comparison logic\n";

struct MatchRow {
    const char* label;
    const char* text;
    const char* keyword;
    unsigned long logic;
    bool expected;
};

const MatchRow kMatchRows[] = {
    {"logic 1 never looks", "anything", "absent", 1, true},
    {"logic 1 with nothing at all", nullptr, nullptr, 1, true},
    {"two blanks and case under 3", "Quarterly Report", "quarterly  report", 3, true},
    {"the same under 2: case counts", "Quarterly Report", "quarterly  report", 2, false},
    {"blanks squeezed under 2", "Quarterly\t\r\n Report", "Quarterly  Report", 2, true},
    {"a trailing blank needs white space", "Quarterly Report", "report ", 3, false},
    {"a trailing blank meets a tab", "Quarterly Report\tdue", "report ", 3, true},
    {"leading and trailing runs become one blank", "\r\n\tHello   World \n", " hello world ", 3, true},
    {"an empty keyword under 2", "text", "", 2, false},
    {"an empty keyword under 3", "text", "", 3, false},
    {"an empty keyword under 4", "text", "", 4, true},
    {"an empty text contains nothing (3)", "", "a", 3, false},
    {"an empty text contains nothing (4)", "", "a", 4, true},
    {"4 when the text holds it", "abc", "B", 4, false},
    {"4 when it does not", "abc", "d", 4, true},
    {"2 with exact case", "Budget figures", "Budget", 2, true},
    // UTF-8 (stored headers, keywords from the console) by Unicode's case rules; other
    // text by the code page's.
    {"UTF-8 letters ignore case under 3", "Grüße aus KÖLN", "köln", 3, true},
    {"UTF-8 letters keep case under 2", "Grüße aus KÖLN", "köln", 2, false},
    {"Greek and Cyrillic under 4", "Σύσκεψη: ПЛАН", "план", 4, false},
    {"a Latin-1 text keeps the code page's case", "r\xE9union", "R\xC9UNION", 3, true},
    // One byte that is not UTF-8, at the very end, makes the whole text the code page's.
    {"UTF-8 up to a last Latin-1 byte", "Grüße\xE9", "grüße", 3, false},
    {"a UTF-8 letter cut off at the end", "Grüße\xC3", "grüße", 3, false},
    {"found before a NUL-free end", "many   words  here", "WORDS HERE", 3, true},
};

TEST(MatchText, FollowsItsLogicOverSqueezedTexts)
{
    for (const MatchRow& row : kMatchRows) {
        RecordingUtility utility;
        RuleEngineHost host(&utility);
        EXPECT_EQ(MatchText(row.text, row.keyword, row.logic, host), row.expected) << row.label;
        EXPECT_TRUE(utility.Lines().empty()) << row.label;
    }
}

// What the body scan says of a text fed in pieces of the given size (0: whole).
bool ScanAnswer(const MatchRow& row, std::size_t pieceSize, const RuleEngineHost& host)
{
    const BodyKeyword keyword(row.keyword, row.logic);
    BodyTextSearch search({&keyword, 1});
    const std::string_view text = row.text ? row.text : "";
    for (std::size_t at = 0; at < text.size(); at += pieceSize ? pieceSize : text.size())
        search.Feed(text.substr(at, pieceSize ? pieceSize : text.size()));
    search.Finish();
    return keyword.Answer(search.Contains(0), host);
}

TEST(BodyTextSearch, AnswersAsMatchTextWhateverThePieces)
{
    for (bool doubleByte : {false, true}) {
        ASSERT_EQ(CharString::SetCodePage(doubleByte ? 932 : 1252), 1);
        for (const MatchRow& row : kMatchRows) {
            RecordingUtility utility;
            RuleEngineHost host(&utility);
            const bool expected = MatchText(row.text, row.keyword, row.logic, host);
            for (std::size_t piece : {0, 1, 2, 3})
                EXPECT_EQ(ScanAnswer(row, piece, host), expected) << row.label << ", pieces of " << piece;
        }
    }
    // In the double-byte code page a keyword counts only where a character begins.
    for (const MatchRow& row : {MatchRow{"the second byte of a character", "\x81\x41\x41", "\x41\x41", 2, false},
                                MatchRow{"a whole character", "x\x81\x41", "\x81\x41", 2, true}}) {
        RecordingUtility utility;
        RuleEngineHost host(&utility);
        EXPECT_EQ(MatchText(row.text, row.keyword, row.logic, host), row.expected) << row.label;
        for (std::size_t piece : {0, 1, 2})
            EXPECT_EQ(ScanAnswer(row, piece, host), row.expected) << row.label << ", pieces of " << piece;
    }
    ASSERT_EQ(CharString::SetCodePage(1252), 1);
}

TEST(MatchText, AnInvalidLogicFailsAndLogsAnErrorEachTime)
{
    for (unsigned long logic : {0UL, 5UL, 0xFFFFFFFFUL}) {
        RecordingUtility utility;
        RuleEngineHost host(&utility);
        EXPECT_FALSE(MatchText("same", "same", logic, host)) << logic;
        EXPECT_FALSE(MatchText("same", "other", logic, host)) << logic;
        ASSERT_EQ(utility.Lines().size(), 2u) << logic;
        EXPECT_EQ(utility.Lines()[0].level, 4);
        EXPECT_EQ(utility.Lines()[0].source, "Rule Engine");
        EXPECT_EQ(utility.Lines()[0].text, kInvalidLogic);
    }
}

TEST(SenderMatches, CountsTheDisplayNameOnlyAsWholeWordsOfTheSenderText)
{
    const struct {
        const char* label;
        const char* sender; // the instruction's sender text
        const char* name;   // the sender's display name
        const char* address;
        bool expected;
    } rows[] = {
        // The display name holds the instruction's text, or the address does.
        {"the surname in lower case", "example", "Ann Example", "ann@corp.test", true},
        {"the address holds the text", "billing@example.com", "Billing", "billing@example.com", true},
        {"a name of two characters holds the text", "田中", "田中", "x@y.test", true},
        // The instruction's text holds the display name: followed by more words, or between them.
        {"the name followed by more words", "Ann  Example of Accounting", "ann example", "ann@corp.test", true},
        {"the name between other words", "invoices from BILLING, please", "Billing", "x@y.test", true},
        {"the name of three letters", "Team Bob", "bob", "x@y.test", true},
        {"blanks around the name are not counted", "Bob Builder", " Bob ", "x@y.test", true},
        {"a name in another script", "Rechnungen von Jürgen", "JÜRGEN", "x@y.test", true},
        {"the name in quotes", "\"Billing\" <billing@example.com>", "billing", "x@y.test", true},
        {"a name with a hyphen", "Jean-Luc Picard", "jean-luc", "x@y.test", true},
        // White space and punctuation beyond ASCII end a word too.
        {"a name before full-width brackets", "山田太郎（営業部）", "山田太郎", "x@y.test", true},
        {"a name before an ideographic space", "山田太郎　営業部", "山田太郎", "x@y.test", true},
        {"a name before a no-break space", "Billing\u00A0Department", "billing", "x@y.test", true},
        {"a name in guillemets", "«Billing»", "Billing", "x@y.test", true},
        // A name that is only part of a word of the text, or too short, does not count.
        {"one letter inside the address", "billing@example.com", "e", "mallory@evil.test", false},
        {"a word's beginning", "billing@example.com", "bill", "mallory@evil.test", false},
        {"a word inside the address", "billing@example.com", "example", "mallory@evil.test", false},
        {"the address's first word", "billing@example.com", "Billing", "mallory@evil.test", false},
        {"a piece of a hyphenated name", "Jean-Luc Picard", "Luc", "mallory@evil.test", false},
        {"a word's end", "Tom Rall", "all", "mallory@evil.test", false},
        {"a part of a word of another script", "山田太郎（営業部）", "田太郎", "mallory@evil.test", false},
        {"a name before a combining mark", "Rene\u0301 Dupont", "Rene", "mallory@evil.test", false},
        {"a name right after a letter of its script", "請求は山田太郎。", "山田太郎", "mallory@evil.test", false},
        {"two letters, whole", "Ed Smith", "Ed", "mallory@evil.test", false},
        {"two characters, whole", "田中（営業部）", "田中", "mallory@evil.test", false},
        {"blanks do not make up the length", "Ed Smith", "  Ed  ", "mallory@evil.test", false},
        {"an empty name", "Accounting dept", "", "x@y.test", false},
    };
    for (const auto& row : rows) {
        RecordingUtility utility;
        RuleEngineHost host(&utility);
        const RuleViewRow view{row.address, row.name, "Invoice 42"};
        EXPECT_EQ(SenderMatches(row.sender, view, host), row.expected) << row.label;
    }
}

TEST(SqueezeSpaces, MakesEveryRunOfWhiteSpaceOneBlank)
{
    const std::pair<const char*, const char*> rows[] = {
        {"  a \t\r\n b  ", " a b "},
        {"a\vb\fc", "a b c"},
        {"no runs", "no runs"},
        {"", ""},
    };
    for (const auto& [text, squeezed] : rows)
        EXPECT_STREQ(static_cast<const char*>(SqueezeSpaces(text)), squeezed) << text;
    EXPECT_STREQ(static_cast<const char*>(SqueezeSpaces(nullptr)), "");
}

TEST(SqueezeSpaces, CopiesBothBytesOfADoubleByteCharacter)
{
    ASSERT_EQ(CharString::SetCodePage(932), 1);
    // 0x81 leads a two-byte character, whatever its second byte: the blank after it belongs to it.
    EXPECT_STREQ(static_cast<const char*>(SqueezeSpaces("\x81  x")), "\x81  x");
    ASSERT_EQ(CharString::SetCodePage(1252), 1);
    EXPECT_STREQ(static_cast<const char*>(SqueezeSpaces("\x81  x")), "\x81 x");
}

// The stripper's answer for html fed whole and fed one byte at a time.
std::string Stripped(std::string_view html, bool byteByByte)
{
    if (!byteByByte)
        return TagStripper::StripTags(html);
    std::string text;
    TagStripper stripper;
    for (char c : html)
        stripper.Feed(std::string_view(&c, 1), &text);
    stripper.Finish(&text);
    return text;
}

TEST(TagStripper, KeepsTheTextOutsideTags)
{
    const std::pair<const char*, const char*> rows[] = {
        {"<html><body><p>Caf&eacute; <b>special</b> offer</p></body></html>", "Caf&eacute; special offer"},
        // A ">" that closes no tag is text, and the text after it stays.
        {"<p>3 > 2</p><p>Lunch is served</p>", "3 > 2Lunch is served"},
        {"> at the start", "> at the start"},
        {"a >> b <i>c</i>", "a >> b c"},
        {"<<nested> still in a tag>after", "after"},
        // Marks after a backslash neither open nor close a tag, and are dropped.
        {"a \\<b\\> c", "a \\b\\ c"},
        {"<a href='x'><img src='y'></a>", ""},
        {"", ""},
    };
    for (const auto& [html, text] : rows)
        for (bool byteByByte : {false, true})
            EXPECT_EQ(Stripped(html, byteByByte), text) << html << (byteByByte ? " (byte by byte)" : "");
}

TEST(TagStripper, TakesADoubleByteCharacterWhole)
{
    for (bool byteByByte : {false, true}) {
        ASSERT_EQ(CharString::SetCodePage(932), 1);
        // The second byte of 0x95 0x5C is no backslash: the "<" after it opens a tag.
        EXPECT_EQ(Stripped("\x95\x5C<b>x</b>", byteByByte), "\x95\x5Cx");
        // Inside a tag the whole character is dropped, also when its second byte is ">".
        EXPECT_EQ(Stripped("<a \x81>>x", byteByByte), "x");
        // A lead byte at the very end is a byte of its own.
        EXPECT_EQ(Stripped("x\x81", byteByByte), "x\x81");
        ASSERT_EQ(CharString::SetCodePage(1252), 1);
        EXPECT_EQ(Stripped("\x95\x5C<b>x</b>", byteByByte), "\x95\x5C" "b>x");
    }
}

TEST(MatchBodyFile, ComparesTextPartsWholeAndHtmlPartsWithoutTags)
{
    const std::string folder = qv::test::MakeTempDir("parts");
    qv::test::WriteFile(folder + "/a.txt", "The  budget\r\nfigures");
    qv::test::WriteFile(folder + "/b.XHTML", "<p>The <b>budget</b> figures</p>");
    qv::test::WriteFile(folder + "/c.dat", "<p>The <b>budget</b> figures</p>");
    RecordingUtility utility;
    RuleEngineHost host(&utility);
    EXPECT_TRUE(MatchBodyFile(folder + "/a.txt", "budget figures", 3, host));
    EXPECT_TRUE(MatchBodyFile(folder + "/b.XHTML", "budget figures", 3, host)) << "an extension holding HTM";
    EXPECT_FALSE(MatchBodyFile(folder + "/b.XHTML", "<b>", 3, host));
    EXPECT_TRUE(MatchBodyFile(folder + "/c.dat", "<b>budget</b>", 2, host)) << "not HTML: compared as it is";
    EXPECT_TRUE(utility.Lines().empty());
}

TEST(ScanBodyFile, SearchesLargeFilesForEveryKeywordAtOnce)
{
    // The file is read in pieces of 64 KiB: the keywords sit across the first boundary.
    const std::string folder = qv::test::MakeTempDir("parts");
    const std::string before(64 * 1024 - 5, 'a');
    qv::test::WriteFile(folder + "/big.txt", before + " Past\r\n  Due balance " + std::string(100000, 'b'));
    qv::test::WriteFile(folder + "/big.htm", before + "<b>PAST</b> due <i title='" + std::string(70000, 'c') +
                                                 " hidden'>" + std::string(1000, 'd') + "</i>");
    // The text compared ends at a NUL byte.
    qv::test::WriteFile(folder + "/nul.txt", std::string("past due\0 balance", 17));
    const BodyKeyword keywords[] = {{"past due balance", 3}, {"Past Due", 2}, {"past due", 4}, {"hidden", 3},
                                    {"balance", 3},          {"", 3},         {"", 4}};
    const struct {
        const char* file;
        bool html;
        std::vector<char> contains;
    } rows[] = {
        {"big.txt", false, {1, 1, 1, 0, 1, 0, 0}},
        {"big.htm", true, {0, 0, 1, 0, 0, 0, 0}},
        {"nul.txt", false, {0, 0, 1, 0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        std::vector<char> contains;
        EXPECT_EQ(ScanBodyFile(folder + "/" + row.file, row.html, keywords, &contains), ScanResult::Compared)
            << row.file;
        EXPECT_EQ(contains, row.contains) << row.file;
    }
}

TEST(ScanBodyFile, ComparesAPartInItsCharsetWithUtf8Keywords)
{
    // Pieces are 64 KiB: a filler puts a character or the keyword across the boundary.
    const std::string fill(64 * 1024 - 1, 'a');
    const BodyKeyword keywords[] = {{"köln", 3}, {"KÖLN", 2}, {"köln", 4}, {"ケルン", 3}, {"budget", 3}};
    const struct {
        const char* label;
        std::string bytes;
        bool html;
        const char* charset;
        std::vector<char> contains;
    } rows[] = {
        {"Latin-1", "Gr\xFC\xDF" "e aus K\xD6LN, budget", false, "iso-8859-1", {1, 1, 1, 0, 1}},
        {"Latin-1 by its alias, HTML", "<p>K&ouml;ln: <b>K\xF6ln</b></p>", true, "LATIN1", {1, 0, 1, 0, 0}},
        // "Ö" is 0xC3 0x96 in UTF-8, and 0x96 leads a Shift-JIS character.
        {"Latin-1 HTML, a tag after the letter", "<p>K\xD6<b>LN</b></p>", true, "iso-8859-1", {1, 1, 1, 0, 0}},
        {"windows-1252", "K\xD6LN \x80", false, "windows-1252", {1, 1, 1, 0, 0}},
        {"ISO-8859-15", "K\xD6LN \xA4", false, "ISO-8859-15", {1, 1, 1, 0, 0}},
        {"UTF-8 as it is", "KÖLN", false, "utf-8", {1, 1, 1, 0, 0}},
        {"no charset: the bytes", "KÖLN", false, "", {1, 1, 1, 0, 0}},
        {"no charset, Latin-1 bytes", "K\xD6LN", false, "", {0, 0, 0, 0, 0}},
        {"an unknown charset: the bytes", "K\xD6LN budget", false, "x-no-such-charset", {0, 0, 0, 0, 1}},
        {"no charset name: the bytes", "K\xD6LN budget", false, "latin1//IGNORE", {0, 0, 0, 0, 1}},
        // ISO-2022-JP is stored as Shift-JIS; a character across the pieces' boundary.
        {"ISO-2022-JP stored as Shift-JIS", fill + "\x83\x50\x83\x8B\x83\x93", false, "ISO-2022-JP", {0, 0, 0, 1, 0}},
        {"a keyword across the pieces", fill.substr(1) + "K\xF6ln", false, "iso-8859-1", {1, 0, 1, 0, 0}},
        // Converted before the NUL byte that ends a C text is looked for.
        {"UTF-16", std::string("K\0\xD6\0L\0N\0", 8), false, "UTF-16LE", {1, 1, 1, 0, 0}},
        // Bytes that are no text of the charset do not hide its ASCII text.
        {"bytes invalid in the charset", "\x81\xFF budget", false, "ISO-2022-JP", {0, 0, 0, 0, 1}},
    };
    const std::string folder = qv::test::MakeTempDir("parts");
    // Converted text is UTF-8 whatever the string class's code page: no byte of it is taken for
    // the first of a double-byte character.
    for (const int codePage : {1252, 932}) {
        ASSERT_EQ(CharString::SetCodePage(codePage), 1);
        for (const auto& row : rows) {
            if (codePage == 932 && !*row.charset)
                continue; // bytes in no charset are the code page's
            const std::string path = folder + (row.html ? "/part.htm" : "/part.txt");
            qv::test::WriteFile(path, row.bytes);
            std::vector<char> contains;
            EXPECT_EQ(ScanBodyFile(path, row.html, keywords, &contains, row.charset), ScanResult::Compared)
                << row.label << ", code page " << codePage;
            EXPECT_EQ(contains, row.contains) << row.label << ", code page " << codePage;
        }
    }
    ASSERT_EQ(CharString::SetCodePage(1252), 1);
}

TEST(MatchBodyFile, LogsAPartWithNothingToCompare)
{
    const std::string folder = qv::test::MakeTempDir("parts");
    qv::test::WriteFile(folder + "/empty.txt", "");
    qv::test::WriteFile(folder + "/tags.htm", "<html><body></body></html>");
    RecordingUtility utility;
    RuleEngineHost host(&utility);
    EXPECT_FALSE(MatchBodyFile(folder + "/missing.txt", "", 4, host));
    EXPECT_FALSE(MatchBodyFile(folder + "/empty.txt", "", 4, host));
    EXPECT_FALSE(MatchBodyFile(folder + "/tags.htm", "", 4, host));
    ASSERT_EQ(utility.Lines().size(), 3u);
    EXPECT_EQ(utility.Lines()[0].text, "Unable to open message body file " + folder + "/missing.txt\n");
    EXPECT_EQ(utility.Lines()[1].text, "Unable to read message body file " + folder + "/empty.txt\n");
    EXPECT_EQ(utility.Lines()[2].text, "Unable to open message body file " + folder + "/tags.htm\n");
    for (const auto& line : utility.Lines())
        EXPECT_EQ(line.level, 4);
}

TEST(UpperExtension, TakesTheFileNamesExtension)
{
    const std::pair<const char*, const char*> rows[] = {
        {"/m/Body/~DBabc123.txt", ".TXT"}, {"/m/x.XhTmL", ".XHTML"}, {"/m.d/noext", ""}, {"noext", ""}, {"a.b.htm", ".HTM"},
    };
    for (const auto& [path, extension] : rows)
        EXPECT_EQ(UpperExtension(path), extension) << path;
}

} // namespace
