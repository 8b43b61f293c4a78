// HtmlPrinter on the real print system: a stored HTML part with its picture is printed once on
// the test printer, with the header and footer the PrintWorker hands over.
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/htmlprinter/tests/HtmlPrinterRun.h"

#include "platform/print/tests/KeptJobs.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using namespace qv::htmlprinter;
using namespace qv::test::htmlprinter;
using namespace qv::test::print;

TEST(HtmlPrinterQueue, AStoredPartWithAPicturePrintsOnceWithHeaderAndFooter)
{
    const std::string problem = TestPrinterProblem();
    ASSERT_TRUE(problem.empty()) << problem;
    const std::string body = qv::test::MakeTempDir("install") + "/Messages/Body";
    std::filesystem::create_directories(body);
    WritePng(body + "/picture.png", 7, 5);
    std::string html = "<html><head><title>Mail part</title></head><body><h1>Quarterly letter</h1>"
                       "<img src=\"picture.png\" width=\"70\" height=\"50\">";
    for (int i = 1; i <= 80; ++i) // enough for a second page
        html += "<p>Paragraph " + std::to_string(i) + " of the letter.</p>";
    html += "<p>The last paragraph.</p></body></html>";
    qv::test::WriteFile(body + "/part.html", html);

    const std::string partName = UniqueTitle("letter.html");
    std::vector<std::string> env{std::string("QUORVEX_PRINTER=") + kTestQueue};
    for (const auto& e : HtmlPrinterPageSetup("From: Alice Example (alice@example.org)&bPage &p of &P",
                                              partName + "&b&d"))
        env.push_back(e);
    const RunResult run = RunHtmlPrinter({HtmlPrinterFileAddress(body + "/part.html")}, env);
    ASSERT_EQ(run.status, kHtmlPrinterPrinted) << run.output;

    const auto job = WaitForJob(partName);
    ASSERT_TRUE(job) << "no finished job titled " << partName;
    EXPECT_EQ(JobsTitled(partName).size(), 1u);
    const int pages = PdfPages(job->path);
    ASSERT_GE(pages, 2);
    // pdftotext ends every page with a form feed.
    std::vector<std::string> texts;
    std::istringstream text(PdfText(job->path));
    for (std::string page; std::getline(text, page, '\f');)
        texts.push_back(page);
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(pages));
    const std::string total = std::to_string(pages);
    for (const std::string& expected : std::vector<std::string>{
             "From: Alice Example (alice@example.org)", "Page 1 of " + total, "Quarterly letter", partName})
        EXPECT_NE(texts.front().find(expected), std::string::npos) << expected << " in\n" << texts.front();
    const std::string& last = texts[pages - 1];
    for (const std::string& expected :
         std::vector<std::string>{"Page " + total + " of " + total, "The last paragraph.", partName})
        EXPECT_NE(last.find(expected), std::string::npos) << expected << " in\n" << last;
    const auto pictures = PdfImageSizes(job->path);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), std::make_pair(7, 5)), 1);
}

} // namespace
