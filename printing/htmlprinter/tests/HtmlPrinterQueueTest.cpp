// HtmlPrinter on the real print system: a stored HTML part with its picture is printed once on
// the test printer, with the header and footer the PrintWorker hands over; started by root, as
// the print step of a root relay starts it, it lays the page out under another account in the
// browser's sandbox.
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/htmlprinter/tests/HtmlPrinterRun.h"

#include "platform/print/tests/KeptJobs.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qv::htmlprinter;
using namespace qv::test::htmlprinter;
using namespace qv::test::print;

// What a process of HtmlPrinter or of its browser engine showed while it ran.
struct SeenProcess {
    std::string program;   // the file name of its executable
    std::string arguments; // its command line, arguments separated by blanks
    uid_t uid = 0;
    bool sandboxOff = false;    // QTWEBENGINE_DISABLE_SANDBOX in its environment
    bool ownUserSpace = false;  // in a user namespace other than the test's: the sandbox's
    std::string pageAddress;    // QUORVEX_PAGE_ADDRESS in its environment: the page it prints
};

std::string ReadProcFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Looks at every process of the machine every few milliseconds while it lives, and keeps those
// of HtmlPrinter and QtWebEngineProcess.
class ProcessWatch {
public:
    ProcessWatch()
        : ownUserSpace_(std::filesystem::read_symlink("/proc/self/ns/user").string()),
          thread_([this] { Watch(); })
    {
    }
    ~ProcessWatch() { Stop(); }
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // Stops looking; what was seen.
    std::map<int, SeenProcess> Seen()
    {
        Stop();
        return seen_;
    }

private:
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    void Watch()
    {
        while (!stop_) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
                const std::string name = entry.path().filename().string();
                if (name.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                Look(std::stoi(name), entry.path().string());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void Look(int pid, const std::string& dir)
    {
        std::error_code error;
        const std::string program = std::filesystem::read_symlink(dir + "/exe", error).filename().string();
        if (program != "HtmlPrinter" && program != "QtWebEngineProcess")
            return;
        struct stat info {};
        if (stat(dir.c_str(), &info) != 0)
            return;
        SeenProcess& seen = seen_[pid];
        seen.program = program;
        seen.uid = info.st_uid;
        std::string arguments = ReadProcFile(dir + "/cmdline");
        std::replace(arguments.begin(), arguments.end(), '\0', ' ');
        if (!arguments.empty())
            seen.arguments = arguments;
        const std::string environment = ReadProcFile(dir + "/environ");
        seen.sandboxOff = seen.sandboxOff || environment.find("QTWEBENGINE_DISABLE_SANDBOX=") != std::string::npos;
        // Variables end with a null byte; one before the first makes each name start after one.
        const std::string variables = std::string(1, '\0') + environment;
        const std::string page = std::string(1, '\0') + "QUORVEX_PAGE_ADDRESS=";
        if (const std::size_t at = variables.find(page); at != std::string::npos) {
            const std::size_t from = at + page.size();
            seen.pageAddress = variables.substr(from, variables.find('\0', from) - from);
        }
        const std::string space = std::filesystem::read_symlink(dir + "/ns/user", error).string();
        seen.ownUserSpace = seen.ownUserSpace || (!space.empty() && space != ownUserSpace_);
    }

    const std::string ownUserSpace_;
    std::atomic<bool> stop_{false};
    std::map<int, SeenProcess> seen_;
    std::thread thread_;
};

// The folders a command line names that HtmlPrinter started by root makes for its prints
// (other prints may run beside this one with folders of their own).
std::set<std::string> StagesNamedIn(const std::string& arguments)
{
    std::set<std::string> stages;
    const std::string prefix = "/tmp/quorvex-html-";
    for (std::size_t at = arguments.find(prefix); at != std::string::npos; at = arguments.find(prefix, at + 1))
        stages.insert(arguments.substr(at, arguments.find('/', at + prefix.size()) - at));
    return stages;
}

// The print step of a relay run by root starts HtmlPrinter as root: the page is laid out by an
// HtmlPrinter of another account, whose browser runs in its sandbox (never switched off, every
// one of its processes in user namespaces of its own, or the unsandboxed zygote Chromium keeps
// for its helpers), from a folder that only root can read. It still prints the page, under the
// page's own address, with its picture.
TEST(HtmlPrinterQueue, StartedByRootThePageIsLaidOutUnderAnotherAccountInTheSandbox)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "shows what HtmlPrinter does when root starts it";
    const std::string problem = TestPrinterProblem();
    ASSERT_TRUE(problem.empty()) << problem;
    const std::string install = qv::test::MakeTempDir("install");
    const std::string body = install + "/Messages/Body";
    std::filesystem::create_directories(body);
    ASSERT_EQ(chmod((install + "/Messages").c_str(), 0700), 0);
    ASSERT_EQ(chmod(body.c_str(), 0700), 0);
    WritePng(body + "/~DBpic001.png", 9, 4);
    qv::test::WriteFile(body + "/~DBother01.htm", "<p>Another message's part</p>");
    qv::test::WriteFile(body + "/~DBpage001.htm", "<html><body><h1>Sandboxed letter</h1><img src=\"file:" + body +
                                                     "/~DBpic001.png\" width=\"90\" height=\"40\"></body></html>");
    const std::string address = HtmlPrinterFileAddress(body + "/~DBpage001.htm");

    ProcessWatch watch;
    const RunResult run = RunHtmlPrinter({address}, {std::string("QUORVEX_PRINTER=") + kTestQueue});
    const std::map<int, SeenProcess> seen = watch.Seen();
    ASSERT_EQ(run.status, kHtmlPrinterPrinted) << run.output;

    bool unprivilegedPrinter = false, sandboxed = false;
    std::set<std::string> stages;
    for (const auto& [pid, process] : seen) {
        SCOPED_TRACE(std::to_string(pid) + " " + process.program + ": " + process.arguments);
        EXPECT_FALSE(process.sandboxOff);
        EXPECT_EQ((" " + process.arguments + " ").find(" --no-sandbox "), std::string::npos);
        if (process.program == "HtmlPrinter") {
            unprivilegedPrinter = unprivilegedPrinter || process.uid != 0;
            if (process.uid != 0 && process.pageAddress == address)
                stages.merge(StagesNamedIn(process.arguments));
            continue;
        }
        EXPECT_NE(process.uid, 0u) << "the browser never runs as root";
        sandboxed = sandboxed || process.ownUserSpace;
        if (!process.ownUserSpace) {
            EXPECT_NE(process.arguments.find("--no-zygote-sandbox"), std::string::npos);
        }
    }
    EXPECT_TRUE(unprivilegedPrinter) << "an HtmlPrinter of another account laid the page out";
    EXPECT_TRUE(sandboxed) << "the browser's sandbox ran";

    const auto job = WaitForJob(address);
    ASSERT_TRUE(job) << "no finished job titled " << address;
    const std::string text = PdfText(job->path);
    EXPECT_NE(text.find("Sandboxed letter"), std::string::npos) << text;
    EXPECT_EQ(text.find("Another message"), std::string::npos);
    const auto pictures = PdfImageSizes(job->path);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), std::make_pair(9, 4)), 1);
    EXPECT_FALSE(stages.empty()) << "the other HtmlPrinter lays out a copy of the page in a folder of its own";
    for (const std::string& stage : stages)
        EXPECT_FALSE(std::filesystem::exists(stage)) << stage << ": the folder of the print is gone";
}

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
