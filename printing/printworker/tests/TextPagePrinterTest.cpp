// The text page printer's layout, read back from its PDF output (QUORVEX_PRINT_TO_PDF): page
// numbers, the header block, wrapping, cutting, tab stops and the Japanese line-break rules.
#include "printing/printworker/PrintTextFile.h"
#include "printing/printworker/TextDecoding.h"
#include "printing/printworker/TextPagePrinter.h"
#include "printing/printworker/tests/PrintedPdf.h"

#include "platform/print/tests/KeptJobs.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace qv::printworker;
using namespace qv::printworker::test;
using qv::test::print::PdfPages;

class TextPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = qv::test::MakeTempDir("pdf");
        setenv("QUORVEX_PRINT_TO_PDF", folder.c_str(), 1);
        unsetenv("QUORVEX_PRINTER");
        geometry = PrinterGeometry(qv::print::kPdfPrinterName);
        ASSERT_GT(geometry.dpi, 0);
    }

    std::string PdfPath(const std::string& title) const { return folder + "/" + title + ".pdf"; }

    // Prints the lines (UTF-8) as one document without a header block; returns its file.
    std::string PrintLines(const std::string& title, const std::vector<std::string>& lines)
    {
        {
            TextPagePrinter printer(title);
            EXPECT_TRUE(printer.IsValid()) << printer.FailureText();
            for (const std::string& line : lines)
                EXPECT_EQ(printer.PrintLine(line, true), 1);
            printer.FinishPage();
            EXPECT_TRUE(printer.EndDocument()) << printer.FailureText();
        }
        return PdfPath(title);
    }

    // Where the text page printer puts its margins on a portrait page (3/4 inch at the sides).
    double LeftPt() const { return geometry.XPt(geometry.dpi * 3 / 4); }
    double RightPt() const { return geometry.XPt(geometry.horzRes - geometry.dpi * 3 / 4); }

    std::string folder;
    PageGeometry geometry;
};

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Lines of the body (everything but the "Page n" footer).
std::vector<PdfLine> BodyLines(const std::string& path, int page)
{
    std::vector<PdfLine> lines = PdfPageLines(path, page);
    if (!lines.empty() && lines.back().Text().rfind("Page ", 0) == 0)
        lines.pop_back();
    return lines;
}

TEST_F(TextPages, EveryPageCarriesItsNumberAndNoLineIsLostAtPageBreaks)
{
    const std::string title = "three pages";
    int printed = 0;
    {
        TextPagePrinter printer(title);
        ASSERT_TRUE(printer.IsValid()) << printer.FailureText();
        // Fill two pages by the printer's own page ends, then a few lines on a third.
        while (printer.PageCount() < 2)
            ASSERT_EQ(printer.PrintLine("Line " + std::to_string(++printed), true), 1);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(printer.PrintLine("Line " + std::to_string(++printed), true), 1);
        printer.FinishPage();
        ASSERT_TRUE(printer.EndDocument());
    }
    const std::string path = PdfPath(title);
    ASSERT_EQ(PdfPages(path), 3);
    const std::vector<std::string> pages = PdfPageTexts(path);
    ASSERT_EQ(pages.size(), 3u);
    int expected = 0;
    for (int p = 0; p < 3; ++p) {
        std::vector<std::string> lines = NonEmptyLines(pages[p]);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Page " + std::to_string(p + 1));
        lines.pop_back();
        for (const std::string& line : lines)
            EXPECT_EQ(line, "Line " + std::to_string(++expected));
    }
    EXPECT_EQ(expected, printed);

    // The footer is centred on the printable width, below the last line.
    const std::vector<PdfLine> first = PdfPageLines(path, 1);
    const PdfLine& footer = first.back();
    EXPECT_NEAR((footer.XMin() + footer.XMax()) / 2, geometry.XPt(geometry.horzRes / 2), 1.0);
    EXPECT_GT(footer.y, first[first.size() - 2].y);
    // Portrait: the text starts 3/4 inch into the printable area, the first line 1 inch down.
    EXPECT_NEAR(first.front().XMin(), LeftPt(), 1.0);
    EXPECT_NEAR(first.front().y, geometry.YPt(geometry.dpi), 3.0);
}

TEST_F(TextPages, HeaderBlockListsEveryFromAddressInTheValueColumn)
{
    const std::string title = "header block";
    HeaderBlockText block;
    block.from = {u"Ann Example (ann@example.com)", u"bob@example.org"};
    block.to = {u"carol@example.net"};
    block.subject = u"Quarterly report";
    {
        TextPagePrinter printer(title);
        printer.PrintHeaderBlock(block);
        printer.PrintLine("Body text", true);
        printer.FinishPage();
        ASSERT_TRUE(printer.EndDocument()) << printer.FailureText();
    }
    const std::vector<PdfLine> lines = BodyLines(PdfPath(title), 1);
    std::vector<std::string> texts;
    for (const PdfLine& l : lines)
        texts.push_back(l.Text());
    // No date: an empty Sent value; no Cc address: no CC line.
    const std::vector<std::string> expected{"Sent:", "From: Ann Example (ann@example.com)", "bob@example.org",
                                            "To: carol@example.net", "Subject: Quarterly report", "Body text"};
    ASSERT_EQ(texts, expected);
    // The second From address stands under the first, in the value column, one line lower.
    const double valueColumn = lines[1].words[1].xMin;
    EXPECT_NEAR(lines[2].XMin(), valueColumn, 0.5);
    EXPECT_NEAR(lines[3].words[1].xMin, valueColumn, 0.5);
    EXPECT_NEAR(lines[3].y - lines[2].y, lines[2].y - lines[1].y, 0.5);
    EXPECT_NEAR(lines[0].XMin(), LeftPt(), 1.0);
    // Blank lines after Sent, before and after Subject.
    const double lineStep = lines[2].y - lines[1].y;
    EXPECT_NEAR(lines[1].y - lines[0].y, 2 * lineStep, 0.5);
    EXPECT_NEAR(lines[4].y - lines[3].y, 2 * lineStep, 0.5);
    EXPECT_NEAR(lines[5].y - lines[4].y, 2 * lineStep, 0.5);
}

TEST_F(TextPages, ACcLineAppearsOnlyWithCcAddresses)
{
    HeaderBlockText block;
    block.sent = FormatSentDate(1700000000);
    block.to = {u"carol@example.net"};
    block.cc = {u"dave@example.net", u"erin@example.net"};
    {
        TextPagePrinter printer("with cc");
        printer.PrintHeaderBlock(block);
        printer.FinishPage();
        ASSERT_TRUE(printer.EndDocument());
    }
    const std::vector<PdfLine> lines = BodyLines(PdfPath("with cc"), 1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_GT(lines[0].words.size(), 2u) << "the date follows the Sent label";
    EXPECT_EQ(lines[1].Text(), "From:");
    EXPECT_EQ(lines[3].Text(), "CC: dave@example.net");
    EXPECT_EQ(lines[4].Text(), "erin@example.net");
    EXPECT_EQ(lines[5].Text(), "Subject:");
}

TEST_F(TextPages, LongLinesWrapAtTheLastBlankBeyondThreeQuarters)
{
    // Short words: every wrap falls on a blank, and each line is as full as it can be.
    std::vector<std::string> words;
    const char* vocabulary[] = {"print", "a", "relay", "of", "mail", "messages", "every", "hour", "to", "paper"};
    std::string paragraph;
    for (int i = 0; i < 60; ++i) {
        words.push_back(vocabulary[(i * 7) % 10]);
        paragraph += (i ? " " : "") + words.back();
    }
    // A blank only near the start of the line: no break point lies beyond three quarters of
    // the line, so the long word is cut where the line is full.
    const std::string late = "short words here " + std::string(80, 'y');
    const std::string path = PrintLines("wrap", {paragraph, late});

    const std::vector<PdfLine> lines = BodyLines(path, 1);
    ASSERT_GE(lines.size(), 5u);
    std::vector<std::string> seen;
    std::size_t i = 0;
    for (; i < lines.size() && seen.size() < words.size(); ++i) {
        for (const PdfLineWord& w : lines[i].words)
            seen.push_back(w.text);
        EXPECT_NEAR(lines[i].XMin(), LeftPt(), 1.0) << "no leading blank on line " << i;
        EXPECT_LE(lines[i].XMax(), RightPt() + 0.5);
        if (seen.size() < words.size()) {
            // The next word would not have fitted after a blank.
            const double charWidth = (lines[i].words[0].xMax - lines[i].words[0].xMin) / lines[i].words[0].text.size();
            EXPECT_GT(lines[i].XMax() + charWidth * (1 + words[seen.size()].size()), RightPt() - 0.5) << "line " << i;
        }
    }
    EXPECT_EQ(seen, words);
    EXPECT_GE(i, 2u) << "the paragraph wrapped";

    ASSERT_EQ(lines.size(), i + 2) << "the late line takes two lines";
    const PdfLine& cut = lines[i];
    ASSERT_EQ(cut.words.size(), 4u);
    EXPECT_EQ(cut.Text().substr(0, 17), "short words here ");
    EXPECT_GT(cut.XMax(), RightPt() - 2 * (cut.words[0].xMax - cut.words[0].xMin) / 5) << "the line is full";
    EXPECT_EQ(cut.words[3].text + lines[i + 1].Text(), std::string(80, 'y'));
}

TEST_F(TextPages, AWordLongerThanALineIsCutAtTheRightMargin)
{
    const std::string word = Repeat("0123456789", 25);
    const std::vector<PdfLine> lines = BodyLines(PrintLines("cut", {word}), 1);
    ASSERT_EQ(lines.size(), 3u);
    std::string joined;
    for (const PdfLine& l : lines) {
        ASSERT_EQ(l.words.size(), 1u);
        joined += l.Text();
        EXPECT_NEAR(l.XMin(), LeftPt(), 1.0);
        EXPECT_LE(l.XMax(), RightPt() + 0.5);
    }
    EXPECT_EQ(joined, word);
    const double charWidth = (lines[0].XMax() - lines[0].XMin()) / lines[0].Text().size();
    EXPECT_GT(lines[0].XMax() + charWidth, RightPt()) << "the first line is filled to the margin";
    EXPECT_EQ(lines[0].Text().size(), lines[1].Text().size());
    EXPECT_GE(lines[0].Text().size(), 85u) << "at least 85 columns fit";
}

TEST_F(TextPages, TabsAlignOnStopsEveryEightAverageCharacters)
{
    const std::vector<PdfLine> lines = BodyLines(PrintLines("tabs", {"a\tb", "aaaaaaaaa\tc", "\td"}), 1);
    ASSERT_EQ(lines.size(), 3u);
    const double left = lines[0].XMin();
    const double nineWidth = lines[1].words[0].xMax - lines[1].words[0].xMin;
    const double stop = lines[0].words[1].xMin - left;
    EXPECT_NEAR(stop, 8 * nineWidth / 9, 0.5) << "a stop is 8 average characters wide";
    EXPECT_NEAR(lines[2].XMin() - left, stop, 0.5);
    EXPECT_NEAR(lines[1].words[1].xMin - left, 2 * stop, 0.5) << "nine characters reach the second stop";
}

TEST_F(TextPages, JapaneseTextWrapsByTheLineBreakTables)
{
    // For each mark, one paragraph per length k: k ideographs, the mark, more ideographs. For
    // some k the line fills up exactly where the mark stands.
    const std::pair<const char*, bool> marks[] = {{"。", false}, {"」", false}, {"ー", false}, {"っ", false}, {"「", true}};
    for (const auto& [mark, opening] : marks) {
        const std::string path = PrintLines(std::string("japanese ") + mark, JapaneseParagraphs(mark));
        ExpectJapaneseWrap(BodyTextLines(path), mark, opening);
    }
}

TEST_F(TextPages, ATextFileIsDecodedFromItsCharset)
{
    // The parser stores ISO-2022-JP text as Shift-JIS: "日本語のテキスト" and a Latin line.
    const std::string sjis = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\r\nplain line\r\n";
    const std::string file = folder + "/part.txt";
    qv::test::WriteFile(file, sjis);
    const TextFileOutcome outcome = PrintTextFile(file, "japanese part", "iso-2022-jp");
    ASSERT_EQ(outcome.result, TextFileResult::Printed) << outcome.failure;
    const std::string text = qv::test::print::PdfText(PdfPath("japanese part"));
    EXPECT_NE(text.find("日本語のテキスト"), std::string::npos) << text;
    EXPECT_NE(text.find("plain line"), std::string::npos);
    EXPECT_NE(text.find("Page 1"), std::string::npos);
}

TEST_F(TextPages, AFileThatCannotBeReadStartsNoJob)
{
    const TextFileOutcome outcome = PrintTextFile(folder + "/missing.txt", "missing", "");
    EXPECT_EQ(outcome.result, TextFileResult::CannotRead);
    EXPECT_NE(outcome.failure.find("missing.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(PdfPath("missing")));
}

TEST(TextPagePrinterFailures, WithoutADefaultPrinterNothingIsPrinted)
{
    unsetenv("QUORVEX_PRINT_TO_PDF");
    setenv("QUORVEX_PRINTER", "NoSuchQuorvexQueue", 1);
    TextPagePrinter printer("nowhere");
    EXPECT_EQ(printer.Failure(), TextJobFailure::NoPrinter);
    EXPECT_EQ(printer.PrintLine("text", true), 0);
    printer.FinishPage();
    EXPECT_FALSE(printer.EndDocument());
    EXPECT_EQ(printer.FailureText(), "there is no default printer");
}

} // namespace
