// The printing layer against the real print system: the test printer "QuorvexTest" of
// scripts/services.d/cups.sh, which keeps every job as the PDF it received.
#include "platform/print/Print.h"
#include "platform/print/tests/KeptJobs.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace qv::test::print;

class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("QUORVEX_PRINT_TO_PDF");
        unsetenv("QUORVEX_PRINTER");
        const std::string problem = TestPrinterProblem();
        ASSERT_TRUE(problem.empty()) << problem;
    }

    // Prints lines on pages through the layer on the named printer.
    void PrintDocument(const std::string& printer, const std::string& title,
                       const std::vector<std::vector<std::string>>& pages, const char* output = nullptr)
    {
        HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << qv::print::PrintErrorText();
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        DOCINFOA info{sizeof(DOCINFOA), title.c_str(), output, nullptr, 0};
        ASSERT_GT(StartDocA(dc, &info), 0);
        for (const auto& lines : pages) {
            ASSERT_GT(StartPage(dc), 0);
            int y = 0;
            for (const auto& line : lines) {
                ASSERT_TRUE(TextOutA(dc, 0, y, line.c_str(), static_cast<int>(line.size())));
                y += tm.tmHeight + tm.tmExternalLeading;
            }
            ASSERT_GT(EndPage(dc), 0);
        }
        ASSERT_GT(EndDoc(dc), 0) << qv::print::PrintErrorText();
        EXPECT_TRUE(DeleteDC(dc));
    }
};

TEST_F(PrintQueue, ATwoPageDocumentReachesTheDefaultPrinterAsReadablePdf)
{
    char printer[256];
    DWORD size = sizeof printer;
    ASSERT_TRUE(GetDefaultPrinterA(printer, &size));
    // The test printer must be the default one, or this test would print on paper.
    ASSERT_STREQ(printer, kTestQueue) << "scripts/services.d/cups.sh makes it the default printer";

    const std::string title = UniqueTitle("two-pages");
    PrintDocument(printer, title, {{"Quorvex test page one", "second line of page one"}, {"Quorvex test page two"}});

    const auto job = WaitForJob(title);
    ASSERT_TRUE(job) << "no finished job titled " << title;
    EXPECT_EQ(JobsTitled(title).size(), 1u);
    EXPECT_EQ(PdfPages(job->path), 2);
    const std::string text = PdfText(job->path);
    const auto pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos) << text;
    EXPECT_NE(text.substr(0, pageBreak).find("Quorvex test page one\nsecond line of page one"), std::string::npos) << text;
    EXPECT_NE(text.substr(pageBreak).find("Quorvex test page two"), std::string::npos) << text;
}

TEST_F(PrintQueue, APdfFileIsPrintedAsOneJobUnderItsTitle)
{
    const std::string pdf = qv::test::TestDir() + "/made.pdf";
    PrintDocument(kTestQueue, "made here", {{"a finished document"}}, pdf.c_str());
    const std::string title = UniqueTitle("pdf-file");
    ASSERT_GT(qv::print::PrintPdfFile(kTestQueue, pdf.c_str(), title.c_str()), 0) << qv::print::PrintErrorText();
    const auto job = WaitForJob(title);
    ASSERT_TRUE(job);
    EXPECT_NE(PdfText(job->path).find("a finished document"), std::string::npos);

    EXPECT_EQ(qv::print::PrintPdfFile(kTestQueue, (pdf + ".missing").c_str(), title.c_str()), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(qv::print::PrintPdfFile("QuorvexNoSuchQueue", pdf.c_str(), title.c_str()), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(JobsTitled(title).size(), 1u);
}

TEST_F(PrintQueue, AMissingPrinterMeansThereIsNoDefaultPrinter)
{
    setenv("QUORVEX_PRINTER", "QuorvexNoSuchQueue", 1);
    char printer[256];
    DWORD size = sizeof printer;
    EXPECT_FALSE(GetDefaultPrinterA(printer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CreateDCA("WINSPOOL", "QuorvexNoSuchQueue", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

    setenv("QUORVEX_PRINTER", kTestQueue, 1);
    size = sizeof printer;
    ASSERT_TRUE(GetDefaultPrinterA(printer, &size));
    EXPECT_STREQ(printer, kTestQueue);
}

} // namespace
