// The HtmlPrinter program with its output in the PDF folder (QUORVEX_PRINT_TO_PDF): scripts
// stay off, a stored part reaches nothing outside its folder, and failures give non-zero exits.
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/htmlprinter/tests/HtmlPrinterRun.h"

#include "platform/print/tests/KeptJobs.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qv::htmlprinter;
using namespace qv::test::htmlprinter;
using qv::test::MakeTempDir;
using qv::test::WriteFile;
using qv::test::print::PdfText;

class HtmlPrinterRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        pdfFolder = MakeTempDir("printed");
        body = MakeTempDir("install") + "/Messages/Body";
        std::filesystem::create_directories(body);
    }

    // Runs HtmlPrinter with the footer naming the job (its PDF file is <title>.pdf).
    RunResult Print(const std::string& address, const std::string& title,
                    std::vector<std::string> env = {})
    {
        env.push_back("QUORVEX_PRINT_TO_PDF=" + pdfFolder);
        for (const auto& e : HtmlPrinterPageSetup("From: Test&bPage &p of &P", title + "&b&d"))
            env.push_back(e);
        return RunHtmlPrinter({address}, env);
    }

    std::string Printed(const std::string& title) const { return pdfFolder + "/" + title + ".pdf"; }

    std::string pdfFolder;
    std::string body;
};

TEST_F(HtmlPrinterRun, ScriptsDoNotRun)
{
    WriteFile(body + "/script.html",
              "<html><body><p>Static words</p>"
              "<script>document.write('WRITTEN BY SCRIPT');</script>"
              "<noscript><p>Shown without scripts</p></noscript></body></html>");
    const RunResult run = Print(HtmlPrinterFileAddress(body + "/script.html"), "script-page");
    ASSERT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    const std::string text = PdfText(Printed("script-page"));
    EXPECT_NE(text.find("Static words"), std::string::npos) << text;
    EXPECT_NE(text.find("Shown without scripts"), std::string::npos) << text;
    EXPECT_EQ(text.find("WRITTEN BY SCRIPT"), std::string::npos) << text;
    // The browser engine is set up before the application, as Qt asks: nothing to warn of.
    EXPECT_EQ(run.output.find("WebEngineContext used before"), std::string::npos) << run.output;
}

TEST_F(HtmlPrinterRun, AStoredPartFetchesNothingFromTheNetworkOrOutsideItsFolder)
{
    const std::string served = MakeTempDir("served");
    WritePng(served + "/remote.png", 9, 9);
    WriteFile(served + "/style.css", "p { color: red }");
    LocalHttpServer server(served);
    WritePng(body + "/../outside.png", 11, 3);
    WritePng(body + "/inside.png", 7, 5);
    WriteFile(body + "/remote.html",
              "<html><head><link rel=\"stylesheet\" href=\"" + server.Url("/style.css") + "\">"
              "<link rel=\"preload\" as=\"image\" href=\"" + server.Url("/preload.png") + "\">"
              "<meta http-equiv=\"refresh\" content=\"0; url=" + server.Url("/refresh.html") + "\"></head>"
              "<body><p>Remote references</p>"
              "<img src=\"" + server.Url("/remote.png") + "\">"
              "<img src=\"../outside.png\"><img src=\"inside.png\">"
              "<iframe src=\"" + server.Url("/frame.html") + "\"></iframe>"
              "<iframe src=\"file:///etc/hostname\"></iframe></body></html>");

    const RunResult run = Print(HtmlPrinterFileAddress(body + "/remote.html"), "remote-references");
    ASSERT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    EXPECT_NE(PdfText(Printed("remote-references")).find("Remote references"), std::string::npos);
    const auto pictures = PdfImageSizes(Printed("remote-references"));
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), std::make_pair(7, 5)), 1);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), std::make_pair(11, 3)), 0);
    EXPECT_TRUE(server.Requests().empty()) << server.Requests().front();

    // The server does log what reaches it.
    std::string fetched;
    ASSERT_EQ(qv::test::RunProgram({"curl", "-sf", "-o", "/dev/null", server.Url("/style.css")}, {}, &fetched), 0);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HtmlPrinterRun, AWebPageLoadsItsOwnPicturesWithScriptsOff)
{
    const std::string served = MakeTempDir("site");
    WritePng(served + "/photo.png", 6, 4);
    WriteFile(served + "/index.html",
              "<html><body><p>Shortcut page</p><img src=\"photo.png\">"
              "<script>document.write('SCRIPT ON THE WEB');</script></body></html>");
    LocalHttpServer server(served);
    const std::string address = server.Url("/index.html");
    std::vector<std::string> env{"QUORVEX_PAGE_FOOTER=&u&b&d"};
    env.push_back("QUORVEX_PRINT_TO_PDF=" + pdfFolder);
    const RunResult run = RunHtmlPrinter({address}, env);
    ASSERT_EQ(run.status, kHtmlPrinterPrinted) << run.output;

    // The job is named after the address when the footer shows it.
    std::string printed;
    for (const auto& entry : std::filesystem::directory_iterator(pdfFolder))
        printed = entry.path();
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(printed.find("http:__127.0.0.1"), std::string::npos) << printed;
    const std::string text = PdfText(printed);
    EXPECT_NE(text.find("Shortcut page"), std::string::npos) << text;
    EXPECT_NE(text.find(address), std::string::npos) << "the footer shows the address:\n" << text;
    EXPECT_EQ(text.find("SCRIPT ON THE WEB"), std::string::npos) << text;
    const auto pictures = PdfImageSizes(printed);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), std::make_pair(6, 4)), 1);
}

TEST_F(HtmlPrinterRun, FailuresEndWithTheirOwnExitStatusAndPrintNothing)
{
    WriteFile(body + "/fine.html", "<p>fine</p>");
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        std::vector<std::string> env;
        int status;
    } cases[] = {
        {"missing file", {HtmlPrinterFileAddress(body + "/missing.html")}, {}, kHtmlPrinterLoadFailed},
        {"a folder", {HtmlPrinterFileAddress(body)}, {}, kHtmlPrinterLoadFailed},
        {"no address", {}, {}, kHtmlPrinterNoAddress},
        {"other scheme", {"ftp://127.0.0.1/fine.html"}, {}, kHtmlPrinterRefused},
        {"no server", {"http://127.0.0.1:9/"}, {}, kHtmlPrinterLoadFailed},
        {"no printer", {HtmlPrinterFileAddress(body + "/fine.html")}, {"QUORVEX_PRINTER=NoSuchPrinter"},
         kHtmlPrinterNoPrinter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> env = c.env;
        env.push_back("QUORVEX_PRINT_TO_PDF=" + pdfFolder);
        const RunResult run = RunHtmlPrinter(c.arguments, env);
        EXPECT_EQ(run.status, c.status) << run.output;
    }
    EXPECT_TRUE(std::filesystem::is_empty(pdfFolder));
}

} // namespace
