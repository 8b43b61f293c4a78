// The printing layer with its output in the PDF folder (QUORVEX_PRINT_TO_PDF): no print system
// is needed, and every document can be read back with pdftotext and pdfinfo.
#include "platform/print/Print.h"
#include "platform/print/tests/KeptJobs.h"
#include "platform/print/tests/PdfPages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using qv::test::print::PdfPages;
using qv::test::print::PdfText;
using qv::test::print::PdfTitle;
using qv::test::print::PdfWords;

class PdfPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = qv::test::MakeTempDir("pdf");
        setenv("QUORVEX_PRINT_TO_PDF", folder.c_str(), 1);
        unsetenv("QUORVEX_PRINTER");
        dc = CreateDCA("WINSPOOL", qv::print::kPdfPrinterName, nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << qv::print::PrintErrorText();
    }
    void TearDown() override
    {
        if (dc)
            DeleteDC(dc);
    }

    std::string PdfPath(const std::string& title) const { return folder + "/" + title + ".pdf"; }

    int Width(const char* text)
    {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size));
        return size.cx;
    }

    TEXTMETRICA Metrics()
    {
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(dc, &tm));
        return tm;
    }

    void Line(int x, int y, const char* text) { ASSERT_TRUE(TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)))); }

    int StartDocument(const std::string& title, const char* output = nullptr)
    {
        DOCINFOA info{sizeof(DOCINFOA), title.c_str(), output, nullptr, 0};
        return StartDocA(dc, &info);
    }

    std::string folder;
    HDC dc = nullptr;
};

TEST_F(PdfPrinting, DefaultPrinterNameFollowsTheBufferRules)
{
    DWORD size = 0;
    EXPECT_FALSE(GetDefaultPrinterA(nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, std::strlen(qv::print::kPdfPrinterName) + 1);

    char name[64];
    size = 5;
    EXPECT_FALSE(GetDefaultPrinterA(name, &size));
    EXPECT_EQ(size, std::strlen(qv::print::kPdfPrinterName) + 1);

    size = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &size));
    EXPECT_STREQ(name, qv::print::kPdfPrinterName);
    EXPECT_EQ(size, std::strlen(qv::print::kPdfPrinterName) + 1);
}

TEST_F(PdfPrinting, APrinterThatDoesNotExistIsNoDefaultAndGetsNoDeviceContext)
{
    setenv("QUORVEX_PRINTER", "NoSuchPrinter", 1);
    char name[64];
    DWORD size = sizeof name;
    EXPECT_FALSE(GetDefaultPrinterA(name, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(CreateDCA("WINSPOOL", "NoSuchPrinter", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(CreateDCA("WINSPOOL", "", nullptr, nullptr), nullptr);
}

TEST_F(PdfPrinting, DeviceCapsDescribeAPortraitPageAndItsPrintableArea)
{
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ASSERT_GT(dpi, 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
    const int paperWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
    const int paperHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
    // A4 (8.27 in) or Letter (8.5 in), upright.
    EXPECT_NEAR(double(paperWidth) / dpi, 8.4, 0.15);
    EXPECT_GT(paperHeight, paperWidth);

    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    const int left = GetDeviceCaps(dc, PHYSICALOFFSETX);
    const int top = GetDeviceCaps(dc, PHYSICALOFFSETY);
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    EXPECT_LE(left + width, paperWidth);
    EXPECT_LE(top + height, paperHeight);
    EXPECT_GT(width, paperWidth * 9 / 10);
    EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), width * 25.4 / dpi, 1.0);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
}

TEST_F(PdfPrinting, DefaultFontIsATenPointFixedPitchFont)
{
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    const TEXTMETRICA tm = Metrics();
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    const int em = tm.tmHeight - tm.tmInternalLeading;
    EXPECT_NEAR(em, dpi * 10.0 / 72.0, 1.0);
    EXPECT_GT(tm.tmAveCharWidth, em * 0.45);
    EXPECT_LT(tm.tmAveCharWidth, em * 0.75);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the bit is set for variable pitch";
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);

    EXPECT_EQ(Width("iiiiiiiiii"), Width("MMMMMMMMMM"));
    EXPECT_NEAR(Width("xxxxxxxxxx"), 10 * tm.tmAveCharWidth, 10);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "x", 1, &size));
    EXPECT_EQ(size.cy, tm.tmHeight);
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "", 0, &size));
    EXPECT_EQ(size.cx, 0);
}

TEST_F(PdfPrinting, FontRequestsGiveTheAskedSizesWidthsAndWeights)
{
    const TEXTMETRICA base = Metrics();
    const int normalWidth = Width("Hello, world");
    struct Case {
        const char* label;
        LONG height, width, weight;
        BYTE pitchAndFamily;
    };
    const Case cases[] = {
        {"em size", -100, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN},
        {"cell height", 150, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN},
        {"the default font's own height", base.tmHeight, 0, FW_NORMAL, base.tmPitchAndFamily},
        {"narrow", 0, base.tmAveCharWidth * 4 / 5, FW_NORMAL, FIXED_PITCH | FF_MODERN},
        {"bold", 0, 0, FW_BOLD, FIXED_PITCH | FF_MODERN},
        {"proportional", 0, 0, FW_NORMAL, VARIABLE_PITCH | FF_SWISS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HFONT font = CreateFontA(c.height, c.width, 0, 0, c.weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, c.pitchAndFamily, "");
        ASSERT_NE(font, nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        ASSERT_NE(old, nullptr);
        const TEXTMETRICA tm = Metrics();
        if (c.height < 0) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height);
        } else if (c.height > 0) {
            EXPECT_NEAR(tm.tmHeight, c.height, 2);
        }
        if (c.width > 0) {
            EXPECT_NEAR(tm.tmAveCharWidth, c.width, 1);
        }
        EXPECT_EQ(tm.tmWeight, c.weight);
        if (c.weight == FW_BOLD) {
            EXPECT_GE(Width("Hello, world"), normalWidth);
        }
        const bool fixed = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
        EXPECT_EQ(fixed, (c.pitchAndFamily & 0xF0) == FF_MODERN);
        EXPECT_EQ(SelectObject(dc, old), font);
        EXPECT_TRUE(DeleteObject(font));
    }
}

TEST_F(PdfPrinting, TabbedExtentsStopAtTheTabStops)
{
    const TEXTMETRICA tm = Metrics();
    const int avg = tm.tmAveCharWidth;
    const int blank = Width(" ");
    const int abc = Width("abc");
    const int x = Width("X");
    struct Case {
        const char* text;
        std::vector<int> stops;
        int expected;
    };
    const Case cases[] = {
        {"abc\tX", {}, 8 * avg + x},                // default: every 8 average widths
        {"\tX", {500}, 500 + x},                    // one position: a stop every 500
        {"abc\tX", {abc}, 2 * abc + x},             // text ending on a stop goes on to the next
        {"\t\tX", {300, 900}, 900 + x},             // several positions
        {"\t\t\tX", {300, 900}, 900 + blank + x},   // beyond the last: one blank
        {"abc", {300}, abc},                        // no tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DWORD extent = GetTabbedTextExtentA(dc, c.text, static_cast<int>(std::strlen(c.text)),
                                                  static_cast<int>(c.stops.size()),
                                                  c.stops.empty() ? nullptr : c.stops.data());
        EXPECT_EQ(static_cast<int>(extent & 0xFFFF), c.expected);
        EXPECT_EQ(static_cast<int>(extent >> 16), tm.tmHeight);
    }
}

TEST_F(PdfPrinting, TwoPagesArePrintedWithTheirTextAndTitle)
{
    const std::string title = "Two pages";
    ASSERT_GT(StartDocument(title), 0);
    const int lineHeight = Metrics().tmHeight;
    ASSERT_GT(StartPage(dc), 0);
    Line(0, 0, "First page, first line");
    Line(0, lineHeight, "First page, second line");
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    Line(0, 0, "Second page");
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0) << qv::print::PrintErrorText();

    const std::string path = PdfPath(title);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(PdfPages(path), 2);
    EXPECT_EQ(PdfTitle(path), title);
    const std::string text = PdfText(path);
    const auto pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos);
    EXPECT_NE(text.substr(0, pageBreak).find("First page, first line\nFirst page, second line"), std::string::npos)
        << text;
    EXPECT_NE(text.substr(pageBreak).find("Second page"), std::string::npos) << text;
}

TEST_F(PdfPrinting, TextLandsWhereTheDeviceCoordinatesAndAlignmentSay)
{
    const double dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    auto points = [dpi](double units) { return units * 72.0 / dpi; };
    const double left = points(GetDeviceCaps(dc, PHYSICALOFFSETX));
    const double top = points(GetDeviceCaps(dc, PHYSICALOFFSETY));
    const int tabStop = 1000;

    ASSERT_GT(StartDocument("Placement"), 0);
    ASSERT_GT(StartPage(dc), 0);
    Line(0, 0, "LEFTMARK");
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    Line(width, 0, "RIGHTMARK");
    EXPECT_EQ(SetTextAlign(dc, TA_CENTER | TA_BOTTOM), TA_RIGHT | TA_TOP);
    Line(width / 2, height, "CENTERMARK");
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    const char tabbed[] = "ONE\tTWO";
    EXPECT_NE(TabbedTextOutA(dc, 0, height / 2, tabbed, 7, 1, &tabStop, 0), 0);
    ASSERT_GT(EndDoc(dc), 0);

    std::map<std::string, qv::test::print::PdfWord> found;
    for (const auto& w : PdfWords(PdfPath("Placement")))
        found[w.text] = w;
    ASSERT_EQ(found.size(), 5u);
    constexpr double kSlack = 2.0; // points: side bearings of the glyphs
    EXPECT_NEAR(found["LEFTMARK"].xMin, left, kSlack);
    EXPECT_NEAR(found["LEFTMARK"].yMin, top, 3 * kSlack);
    EXPECT_GE(found["LEFTMARK"].yMin, top - kSlack);
    EXPECT_NEAR(found["RIGHTMARK"].xMax, left + points(width), kSlack);
    EXPECT_NEAR((found["CENTERMARK"].xMin + found["CENTERMARK"].xMax) / 2, left + points(width / 2), kSlack);
    EXPECT_NEAR(found["CENTERMARK"].yMax, top + points(height), 3 * kSlack);
    EXPECT_LE(found["CENTERMARK"].yMax, top + points(height) + kSlack);
    EXPECT_NEAR(found["TWO"].xMin, left + points(tabStop), kSlack);
}

TEST_F(PdfPrinting, EightBitAndWideTextPrintAsTheirCharacters)
{
    ASSERT_GT(StartDocument("Characters"), 0);
    ASSERT_GT(StartPage(dc), 0);
    const int lineHeight = Metrics().tmHeight;
    Line(0, 0, "Gr\xC3\xBC\xC3\x9F" "e");   // UTF-8
    Line(0, lineHeight, "caf\xE9 na\xEFve"); // Latin-1 bytes
    const std::u16string japanese = u"日本語のテキスト。";
    ASSERT_TRUE(TextOutW(dc, 0, 2 * lineHeight, japanese.data(), static_cast<int>(japanese.size())));
    const int tabStop = 800;
    const std::u16string tabbed = u"\u00C5\tgr\u00F6n";
    ASSERT_NE(TabbedTextOutW(dc, 0, 3 * lineHeight, tabbed.data(), static_cast<int>(tabbed.size()), 1, &tabStop, 0), 0);
    ASSERT_GT(EndDoc(dc), 0);

    const std::string text = PdfText(PdfPath("Characters"));
    EXPECT_NE(text.find("Grüße"), std::string::npos) << text;
    EXPECT_NE(text.find("café naïve"), std::string::npos) << text;
    EXPECT_NE(text.find("日本語のテキスト。"), std::string::npos) << text;
    EXPECT_NE(text.find("grön"), std::string::npos) << text;
}

TEST_F(PdfPrinting, UnfinishedOrEmptyDocumentsPrintNothing)
{
    ASSERT_GT(StartDocument("Aborted"), 0);
    ASSERT_GT(StartPage(dc), 0);
    Line(0, 0, "never printed");
    EXPECT_GT(AbortDoc(dc), 0);

    ASSERT_GT(StartDocument("Empty"), 0);
    EXPECT_GT(EndDoc(dc), 0);

    ASSERT_GT(StartDocument("Left open"), 0);
    ASSERT_GT(StartPage(dc), 0);
    Line(0, 0, "never printed either");
    EXPECT_TRUE(DeleteDC(dc));
    dc = nullptr;

    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PdfPrinting, AnOutputFileTakesTheDocumentInsteadOfThePrinter)
{
    const std::string output = qv::test::TestDir() + "/elsewhere.pdf";
    ASSERT_GT(StartDocument("To a file", output.c_str()), 0);
    ASSERT_GT(StartPage(dc), 0);
    Line(0, 0, "in the named file");
    // EndDoc ends the open page itself.
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_NE(PdfText(output).find("in the named file"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PdfPrinting, DocumentsOfTheSameNameKeepSeparateFiles)
{
    for (const char* text : {"first copy", "second copy"}) {
        ASSERT_GT(StartDocument("Same name"), 0);
        ASSERT_GT(StartPage(dc), 0);
        Line(0, 0, text);
        ASSERT_GT(EndDoc(dc), 0);
    }
    EXPECT_NE(PdfText(PdfPath("Same name")).find("first copy"), std::string::npos);
    EXPECT_NE(PdfText(PdfPath("Same name (2)")).find("second copy"), std::string::npos);
}

TEST_F(PdfPrinting, CallsOutOfOrderAndStaleHandlesAreRefused)
{
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    ASSERT_GT(StartDocument("Order"), 0);
    EXPECT_EQ(StartDocument("Order again"), SP_ERROR);
    EXPECT_FALSE(TextOutA(dc, 0, 0, "no page", 7));
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_FALSE(TextOutA(dc, 0, 0, "negative count", -1));
    EXPECT_EQ(SetMapMode(dc, 2), 0);
    EXPECT_GT(AbortDoc(dc), 0);

    HFONT bold = CreateFontA(0, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "");
    HGDIOBJ defaultFont = SelectObject(dc, bold);
    ASSERT_NE(defaultFont, nullptr);
    EXPECT_EQ(SelectObject(dc, defaultFont), bold);
    EXPECT_TRUE(DeleteObject(bold));
    EXPECT_FALSE(DeleteObject(bold));
    EXPECT_FALSE(DeleteObject(defaultFont)) << "a device context's own font is never deleted";

    int bogus = 0;
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(&bogus)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HDC other = CreateDCA(nullptr, qv::print::kPdfPrinterName, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_EQ(GetDeviceCaps(other, HORZRES), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(DeleteDC(other));
}

TEST_F(PdfPrinting, ADeletedFontStaysInUseWhereItIsSelected)
{
    HFONT bold = CreateFontA(-120, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "");
    HGDIOBJ old = SelectObject(dc, bold);
    LOGFONTA lf{};
    EXPECT_EQ(GetObjectA(bold, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -120);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    ASSERT_TRUE(DeleteObject(bold));
    EXPECT_EQ(GetObjectA(bold, sizeof lf, &lf), 0);

    EXPECT_EQ(Metrics().tmWeight, FW_BOLD);
    ASSERT_GT(StartDocument("Deleted font"), 0);
    ASSERT_GT(StartPage(dc), 0);
    Line(0, 0, "still bold");
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_NE(PdfText(PdfPath("Deleted font")).find("still bold"), std::string::npos);
    EXPECT_NE(SelectObject(dc, old), nullptr);
}

// The print loop runs on the mail-transaction thread, not on the thread that made the Qt
// application (here the layer makes it on the worker thread itself, as for a caller that has none).
TEST(PrintingThread, ADocumentIsPrintedFromAWorkerThread)
{
    const std::string folder = qv::test::MakeTempDir("pdf");
    setenv("QUORVEX_PRINT_TO_PDF", folder.c_str(), 1);
    bool printed = false;
    std::thread worker([&] {
        HDC dc = CreateDCA(nullptr, qv::print::kPdfPrinterName, nullptr, nullptr);
        if (!dc)
            return;
        DOCINFOA info{sizeof(DOCINFOA), "From a thread", nullptr, nullptr, 0};
        printed = StartDocA(dc, &info) > 0 && StartPage(dc) > 0 && TextOutA(dc, 0, 0, "threaded text", 13) &&
                  EndDoc(dc) > 0;
        DeleteDC(dc);
    });
    worker.join();
    ASSERT_TRUE(printed) << qv::print::PrintErrorText();
    EXPECT_NE(PdfText(folder + "/From a thread.pdf").find("threaded text"), std::string::npos);
}

} // namespace
