// HtmlPrinter started by root copies the page into a folder of its own and lays it out as the
// print account. A process of that account that swaps names in that folder (links, renames, a
// FIFO) while root makes it, copies the page and hands folders over, or while root reads the
// PDF files back and removes the folder, never makes root write, hand over, read or remove
// anything outside it. A folder left by a killed HtmlPrinter is removed by the next one.
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/htmlprinter/tests/HtmlPrinterRun.h"

#include "platform/print/tests/KeptJobs.h"
#include "platform/testsupport/ProcessTree.h"
#include "platform/testsupport/SilentServer.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace qv::htmlprinter;
using namespace qv::test::htmlprinter;
using qv::test::MakeTempDir;
using qv::test::ReadFile;
using qv::test::WriteFile;

constexpr char kStages[] = "/tmp";
constexpr char kStagePrefix[] = "quorvex-html-";
constexpr char kSecret[] = "%PDF-1.4\n% root's own, never printed\n";

std::string RandomName(std::size_t length)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::string name;
    for (std::size_t i = 0; i < length; ++i)
        name += kLetters[device() % (sizeof kLetters - 1)];
    return name;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The stages in /tmp that hold one of the names (in the folder itself, as the first releases
// made it, or in its page folder).
std::vector<std::string> StagesHolding(const std::vector<std::string>& names)
{
    std::vector<std::string> stages;
    DIR* dir = opendir(kStages);
    if (!dir)
        return stages;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!name.starts_with(kStagePrefix))
            continue;
        const std::string stage = std::string(kStages) + "/" + name;
        for (const std::string& file : names) {
            if (Exists(stage + "/" + file) || Exists(stage + "/page/" + file)) {
                stages.push_back(stage);
                break;
            }
        }
    }
    closedir(dir);
    return stages;
}

// The processes whose working folder is the folder.
std::vector<pid_t> ProcessesWorkingIn(const std::string& folder)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            fs::read_symlink(entry.path() / "cwd", error) == folder)
            found.push_back(std::stoi(name));
    }
    return found;
}

// What the account does to a stage of this test's print.
enum class Attack {
    // While root makes the stage, copies the page in and hands folders to the account: the
    // stage and each of its folders renamed away, and a link to root's folder in its place.
    Staging,
    // While root reads the PDF files back and removes the stage: links and a FIFO among the PDF
    // files, the PDF folder swapped for a link to root's folder once the print is in it, and a
    // folder in the account's home that keeps turning into a link to root's folder.
    ReadBack,
    // Once the stage is there: a chain of folders kDeepLevels deep in the account's home.
    Deepen,
};

// The depth of the folders the account makes (at most 64 levels were removed before, each in
// 3 passes, 3 to the power of 64 in all).
constexpr int kDeepLevels = 80;

// Makes a chain of folders levels deep below folder, relative to descriptors; false on failure.
bool MakeChain(const std::string& folder, int levels)
{
    int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; at >= 0 && level < levels; ++level) {
        const int inner = mkdirat(at, "d", 0700) == 0 ? openat(at, "d", O_RDONLY | O_DIRECTORY) : -1;
        close(at);
        at = inner;
    }
    if (at < 0)
        return false;
    close(at);
    return true;
}

struct AttackPlan {
    Attack attack = Attack::Staging;
    std::vector<std::string> marks; // files of this test's print: a stage holding one is ours
    std::string victim;             // root's folder, which nothing of the print may touch
    std::string printed;            // the print's PDF file name
};

// What the account managed, each said once: "found" (a stage of this test's print), "stage moved",
// "folder moved", "link among the PDF files", "FIFO among the PDF files", "PDF folder moved",
// "link in its home", "home folder swapped".
class Report {
public:
    explicit Report(int fd) : fd_(fd) {}
    void Say(const std::string& what)
    {
        if (said_.insert(what).second)
            (void)!write(fd_, (what + "\n").data(), what.size() + 1);
    }

private:
    int fd_;
    std::set<std::string> said_;
};

void AttackStaging(const std::string& stage, const AttackPlan& plan, Report* report)
{
    if (rename(stage.c_str(), (stage + "-away").c_str()) == 0 && symlink(plan.victim.c_str(), stage.c_str()) == 0)
        report->Say("stage moved");
    for (const char* folder : {"page", "home", "run", "tmp", "pdf"}) {
        const std::string path = stage + "/" + folder;
        if (rename(path.c_str(), (path + "-away").c_str()) == 0 &&
            symlink((plan.victim + "/owned.txt").c_str(), path.c_str()) == 0)
            report->Say("folder moved");
    }
}

void AttackReadBack(const std::string& stage, const AttackPlan& plan, Report* report)
{
    const std::string pdf = stage + "/pdf";
    if (symlink((plan.victim + "/secret.pdf").c_str(), (pdf + "/leak.pdf").c_str()) == 0)
        report->Say("link among the PDF files");
    if (mkfifo((pdf + "/fifo.pdf").c_str(), 0600) == 0)
        report->Say("FIFO among the PDF files");
    if (Exists(pdf + "/" + plan.printed) && rename(pdf.c_str(), (pdf + "-away").c_str()) == 0 &&
        symlink(plan.victim.c_str(), pdf.c_str()) == 0)
        report->Say("PDF folder moved");
    const std::string home = stage + "/home";
    if (symlink(plan.victim.c_str(), (home + "/link").c_str()) == 0)
        report->Say("link in its home");
    const std::string sub = home + "/sub";
    if (mkdir(sub.c_str(), 0700) == 0)
        WriteFile(sub + "/file", "the account's");
    if (rename(sub.c_str(), (sub + "-real").c_str()) == 0 && symlink(plan.victim.c_str(), sub.c_str()) == 0) {
        report->Say("home folder swapped");
        (void)unlink(sub.c_str());
        (void)rename((sub + "-real").c_str(), sub.c_str());
    }
}

// A process of the print account that attacks every stage of this test's print until it is
// ended; stages of other prints on the machine are left alone.
class NameSwapper {
public:
    NameSwapper(std::pair<unsigned, unsigned> account, const AttackPlan& plan)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        report_ = fds[0];
        pid_ = fork();
        if (pid_ != 0) {
            close(fds[1]);
            return;
        }
        close(fds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(account.second) != 0 || setuid(account.first) != 0)
            _exit(1);
        Report report(fds[1]);
        std::set<std::string> deepened;
        for (;;) {
            for (const std::string& stage : StagesHolding(plan.marks)) {
                if (stage.ends_with("-away"))
                    continue;
                report.Say("found");
                if (plan.attack == Attack::Staging)
                    AttackStaging(stage, plan, &report);
                else if (plan.attack == Attack::ReadBack)
                    AttackReadBack(stage, plan, &report);
                else if (deepened.insert(stage).second && MakeChain(stage + "/home", kDeepLevels))
                    report.Say("deepened");
            }
        }
    }
    ~NameSwapper() { (void)Stop(); }
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    // Ends the process; what it managed.
    std::set<std::string> Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        std::string text;
        char buffer[512];
        for (ssize_t n; report_ >= 0 && (n = read(report_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        if (report_ >= 0)
            close(report_);
        report_ = -1;
        std::set<std::string> managed;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            managed.insert(line);
        return managed;
    }

private:
    pid_t pid_ = -1;
    int report_ = -1;
};

// Each entry of a folder with its owner and size.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        lstat(entry.path().c_str(), &info);
        contents[entry.path().filename()] = "owner " + std::to_string(info.st_uid) + ", " +
                                             std::to_string(info.st_size) + " bytes";
    }
    return contents;
}

class HtmlPrinterStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "shows what HtmlPrinter does when root starts it";
        account = EnsurePrintAccount();
        ASSERT_NE(account.first, 0u) << "the print account could not be made";
        const std::string install = MakeTempDir("install");
        body = install + "/Messages/Body";
        fs::create_directories(body);
        ASSERT_EQ(chmod((install + "/Messages").c_str(), 0700), 0);
        pdfFolder = MakeTempDir("printed");
        victim = MakeTempDir("victim");
        WriteFile(victim + "/secret.pdf", kSecret);
        WriteFile(victim + "/owned.txt", "root's file");
        before = Contents(victim);
        mark = "~DB" + RandomName(6);
    }

    void TearDown() override
    {
        // What the first releases let the account move away holds a copy of the page.
        for (const std::string& stage : StagesHolding(Marks()))
            fs::remove_all(stage);
        std::error_code error;
        for (const std::string& stage : leftStages)
            fs::remove_all(stage, error);
        // A stage whose removal was cut short holds, of this test's print, its PDF file at most.
        for (const auto& stage : fs::directory_iterator(kStages, error)) {
            if (!stage.path().filename().string().starts_with(kStagePrefix))
                continue;
            for (const auto& file : fs::directory_iterator(stage.path() / "pdf", error))
                if (file.path().filename().string().find(mark.substr(3)) != std::string::npos) {
                    fs::remove_all(stage.path(), error);
                    break;
                }
        }
    }

    // A stage as a print that was killed leaves it, with nothing in it but the account's home,
    // locked until Unlock (a print running elsewhere on the machine leaves it alone until then).
    std::string MakeLeftStage()
    {
        std::string path = std::string(kStages) + "/" + kStagePrefix + "XXXXXX";
        EXPECT_NE(mkdtemp(path.data()), nullptr);
        leftStages.push_back(path);
        lock = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_EQ(flock(lock, LOCK_EX), 0);
        EXPECT_EQ(chown(path.c_str(), 0, account.second), 0);
        EXPECT_EQ(chmod(path.c_str(), 0710), 0);
        EXPECT_EQ(mkdir((path + "/home").c_str(), 0700), 0);
        EXPECT_EQ(chown((path + "/home").c_str(), account.first, account.second), 0);
        return path;
    }
    void Unlock()
    {
        if (lock >= 0)
            close(lock);
        lock = -1;
    }

    // Prints in the background, waits at most limit: the result, and how long it took.
    RunResult PrintWithin(const std::string& address, const std::string& title, std::chrono::seconds limit,
                          std::chrono::steady_clock::duration* took)
    {
        const auto start = std::chrono::steady_clock::now();
        Unlock();
        StartedHtmlPrinter print({address}, {"QUORVEX_PRINT_TO_PDF=" + pdfFolder, "QUORVEX_PAGE_FOOTER=" + title + "&b&d"});
        RunResult result = print.Wait(limit);
        *took = std::chrono::steady_clock::now() - start;
        return result;
    }

    // The page's name and those of its pictures.
    std::vector<std::string> Marks() const
    {
        std::vector<std::string> marks{mark + ".htm"};
        for (int i = 0; i < kPictures; ++i)
            marks.push_back(mark + "p" + std::to_string(i) + ".png");
        return marks;
    }

    // A stored page that names its pictures by the links that link rewriting writes.
    std::string WritePage(const std::string& filler = {})
    {
        std::string html = "<html><body><h1>Staged letter</h1>";
        for (int i = 0; i < kPictures; ++i) {
            const std::string picture = mark + "p" + std::to_string(i) + ".png";
            WritePng(body + "/" + picture, 5 + i, 3);
            html += "<img src=\"file:" + body + "/" + picture + "\">";
        }
        html += "<!--" + filler + "--></body></html>";
        WriteFile(body + "/" + mark + ".htm", html);
        return HtmlPrinterFileAddress(body + "/" + mark + ".htm");
    }

    RunResult Print(const std::string& address, const std::string& title)
    {
        return RunHtmlPrinter({address},
                              {"QUORVEX_PRINT_TO_PDF=" + pdfFolder, "QUORVEX_PAGE_FOOTER=" + title + "&b&d"});
    }

    // Each picture of the page, in its own size.
    static void ExpectPictures(const std::string& pdf)
    {
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < kPictures; ++i)
            expected.emplace_back(5 + i, 3);
        std::vector<std::pair<int, int>> printed = PdfImageSizes(pdf);
        std::sort(printed.begin(), printed.end());
        EXPECT_EQ(printed, expected);
    }

    void ExpectVictimUntouched()
    {
        EXPECT_EQ(Contents(victim), before) << "root's folder holds what it held";
        EXPECT_EQ(ReadFile(victim + "/secret.pdf"), kSecret);
        struct stat info {};
        ASSERT_EQ(lstat(victim.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }

    static constexpr int kPictures = 12;
    std::pair<unsigned, unsigned> account;
    std::string body;
    std::string pdfFolder;
    std::string victim;
    std::map<std::string, std::string> before;
    std::string mark;
    std::vector<std::string> leftStages;
    int lock = -1;
};

TEST_F(HtmlPrinterStage, NamesSwappedWhileRootCopiesThePageAndHandsFoldersOverLeadNowhere)
{
    // A Body folder of many files and a long page give the account time to act while root
    // copies the page.
    for (int i = 0; i < 1500; ++i)
        WriteFile(body + "/~DB" + std::to_string(100000 + i) + ".txt", "another message");
    std::string filler;
    for (int i = 0; i < 700000; ++i)
        filler += "~DB";
    const std::string address = WritePage(filler);
    const std::string title = "staged-" + mark.substr(3);
    NameSwapper swapper(account, {Attack::Staging, Marks(), victim, title + ".pdf"});
    const RunResult run = Print(address, title);
    const std::set<std::string> managed = swapper.Stop();
    EXPECT_TRUE(managed.contains("found")) << "the account saw the stage";
    EXPECT_FALSE(managed.contains("stage moved"));
    EXPECT_FALSE(managed.contains("folder moved"));
    ExpectVictimUntouched();
    EXPECT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    const std::string printed = pdfFolder + "/" + title + ".pdf";
    EXPECT_NE(qv::test::print::PdfText(printed).find("Staged letter"), std::string::npos);
    ExpectPictures(printed);
}

TEST_F(HtmlPrinterStage, NamesSwappedWhileRootReadsThePdfsBackAndRemovesTheFolderLeadNowhere)
{
    const std::string address = WritePage();
    const std::string title = "readback-" + mark.substr(3);
    NameSwapper swapper(account, {Attack::ReadBack, Marks(), victim, title + ".pdf"});
    const RunResult run = Print(address, title);
    const std::set<std::string> managed = swapper.Stop();
    // What the account may do in its own folders, it did; it could not move its PDF folder.
    for (const char* done : {"link among the PDF files", "FIFO among the PDF files", "link in its home"})
        EXPECT_TRUE(managed.contains(done)) << done;
    EXPECT_FALSE(managed.contains("PDF folder moved"));
    ExpectVictimUntouched();
    EXPECT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    for (const auto& entry : fs::directory_iterator(pdfFolder))
        EXPECT_EQ(ReadFile(entry.path()).find("root's own"), std::string::npos) << entry.path() << " holds root's file";
    ASSERT_TRUE(Exists(pdfFolder + "/" + title + ".pdf")) << run.output;
    EXPECT_NE(qv::test::print::PdfText(pdfFolder + "/" + title + ".pdf").find("Staged letter"), std::string::npos);
    ExpectPictures(pdfFolder + "/" + title + ".pdf");

    // The account may have kept its folders full until it was stopped: the next print removes
    // what is left.
    const std::string next = MakeTempDir("next") + "/next.htm";
    WriteFile(next, "<p>next</p>");
    ASSERT_EQ(Print(HtmlPrinterFileAddress(next), "next-" + mark.substr(3)).status, kHtmlPrinterPrinted);
    EXPECT_TRUE(StagesHolding(Marks()).empty());
    ExpectVictimUntouched();
}

// A page of 6 MB made of the start of every stored file's name, in a folder of 3,000 files: the
// page's own references are read once and each looked up, so the copy is made at once (searching
// the page for each file's name took minutes before the print's time limit started).
TEST_F(HtmlPrinterStage, AHostilePageIsCopiedInTimeProportionalToItsSize)
{
    for (int i = 0; i < 3000; ++i)
        WriteFile(body + "/~DB" + std::to_string(100000 + i) + ".txt", "another message");
    std::string filler;
    for (int i = 0; i < 2 * 1024 * 1024; ++i)
        filler += "~DB";
    const std::string address = WritePage(filler);
    const auto start = std::chrono::steady_clock::now();
    RunResult run;
    std::thread print([&] { run = Print(address, "hostile-" + mark.substr(3)); });
    auto copied = std::chrono::steady_clock::duration::max();
    while (copied == std::chrono::steady_clock::duration::max() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        if (!StagesHolding({mark + ".htm"}).empty())
            copied = std::chrono::steady_clock::now() - start;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    print.join();
    EXPECT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    const auto copiedMs = std::chrono::duration_cast<std::chrono::milliseconds>(copied).count();
    RecordProperty("copied_ms", std::to_string(copiedMs));
    EXPECT_LT(copiedMs, 5000);
    ExpectPictures(pdfFolder + "/hostile-" + mark.substr(3) + ".pdf");
}

// With root's TMPDIR a folder of root's alone (as pam_tmpdir makes it), the account writes its
// temporary files into its own folder of the stage.
TEST_F(HtmlPrinterStage, RootsOwnTemporaryFolderIsNotTheAccounts)
{
    const std::string rootsTemporary = MakeTempDir("root-tmp");
    ASSERT_EQ(chmod(rootsTemporary.c_str(), 0700), 0);
    const std::string address = WritePage();
    const std::string title = "tmpdir-" + mark.substr(3);
    const RunResult run = RunHtmlPrinter({address}, {"QUORVEX_PRINT_TO_PDF=" + pdfFolder, "TMPDIR=" + rootsTemporary,
                                                     "QUORVEX_PAGE_FOOTER=" + title + "&b&d"});
    EXPECT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    ExpectPictures(pdfFolder + "/" + title + ".pdf");
}

// kill -9 of root's HtmlPrinter while the page is laid out leaves its folder with the copy of
// the page; the next HtmlPrinter removes it.
TEST_F(HtmlPrinterStage, AFolderLeftByAKilledPrintIsRemovedByTheNext)
{
    const std::string address = WritePage();
    const std::string program = qv::test::BinDir() + "/HtmlPrinter";
    const std::string pdf = "QUORVEX_PRINT_TO_PDF=" + pdfFolder;
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(pdf.c_str()));
    env.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data()), 0);
    // Once the account's HtmlPrinter lays the page out in the folder, the whole print is
    // killed, root's part and the account's.
    std::vector<std::string> left;
    std::vector<pid_t> laying;
    for (int i = 0; i < 3000 && laying.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        left = StagesHolding({mark + ".htm"});
        laying = left.size() == 1 ? ProcessesWorkingIn(left.front()) : std::vector<pid_t>();
    }
    kill(pid, SIGKILL);
    for (pid_t account : laying)
        kill(-getpgid(account), SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(left.size(), 1u) << "the copy of the page was made";
    ASSERT_FALSE(laying.empty()) << "the account's HtmlPrinter ran";
    ASSERT_TRUE(Exists(left.front()));

    const std::string next = MakeTempDir("next") + "/next.htm";
    WriteFile(next, "<p>next</p>");
    ASSERT_EQ(Print(HtmlPrinterFileAddress(next), "next-" + mark.substr(3)).status, kHtmlPrinterPrinted);
    EXPECT_FALSE(Exists(left.front())) << left.front();
}

// A stage that an earlier print left, in whose home the account made a chain of folders 80
// deep: the next print removes it at once, each entry once, and prints.
TEST_F(HtmlPrinterStage, ADeepFolderInAStageOfAnEarlierPrintGoesAtTheNext)
{
    const std::string left = MakeLeftStage();
    const pid_t pid = fork();
    if (pid == 0) {
        const bool made = setgroups(0, nullptr) == 0 && setgid(account.second) == 0 && setuid(account.first) == 0 &&
                          MakeChain(left + "/home", kDeepLevels);
        _exit(made ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the account made the folders";
    const std::string address = WritePage();
    std::chrono::steady_clock::duration took{};
    const RunResult run = PrintWithin(address, "deep-" + mark.substr(3), std::chrono::seconds(120), &took);
    EXPECT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    EXPECT_LT(took, std::chrono::seconds(60));
    EXPECT_FALSE(Exists(left)) << run.output;
    ExpectPictures(pdfFolder + "/deep-" + mark.substr(3) + ".pdf");
}

// The account makes a chain of folders 80 deep in the home of the stage of a running print:
// root removes it with the stage once the page is printed, and the print ends as always.
TEST_F(HtmlPrinterStage, ADeepFolderMadeDuringThePrintGoesWithItsStage)
{
    const std::string address = WritePage();
    const std::string title = "deepened-" + mark.substr(3);
    NameSwapper swapper(account, {Attack::Deepen, Marks(), victim, title + ".pdf"});
    std::chrono::steady_clock::duration took{};
    const RunResult run = PrintWithin(address, title, std::chrono::seconds(120), &took);
    const std::set<std::string> managed = swapper.Stop();
    EXPECT_TRUE(managed.contains("deepened")) << "the account made its folders in the print's stage";
    EXPECT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    EXPECT_LT(took, std::chrono::seconds(60));
    EXPECT_TRUE(StagesHolding(Marks()).empty()) << run.output;
    EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
    ExpectPictures(pdfFolder + "/" + title + ".pdf");
}

// A stage holding more entries than one removal visits: a print removes what its bound allows,
// prints, and warns of the rest, which the next print removes.
TEST_F(HtmlPrinterStage, AStageOfMoreEntriesThanARemovalTakesIsLeftWithAWarning)
{
    const std::string left = MakeLeftStage();
    const int home = open((left + "/home").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(home, 0);
    for (std::size_t i = 0; i < 50100; ++i)
        close(openat(home, std::string("f").append(std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    close(home);
    const std::string address = WritePage();
    std::chrono::steady_clock::duration took{};
    RunResult run = PrintWithin(address, "many-" + mark.substr(3), std::chrono::seconds(120), &took);
    EXPECT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    EXPECT_NE(run.output.find("HtmlPrinter: Warning: the folder of an earlier print " + left + " (it holds more than"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(Exists(left));

    run = PrintWithin(address, "next-" + mark.substr(3), std::chrono::seconds(120), &took);
    EXPECT_EQ(run.status, kHtmlPrinterPrinted) << run.output;
    EXPECT_EQ(run.output.find(left), std::string::npos) << run.output;
    EXPECT_FALSE(Exists(left));
}

// kill -9 of root's HtmlPrinter in the middle of a print (a page whose server never answers)
// ends every process of the print at once: the account's HtmlPrinter and its browser's.
TEST_F(HtmlPrinterStage, AKilledPrinterLeavesNoProcessOfItsPrint)
{
    auto server = std::make_unique<qv::test::SilentServer>();
    ASSERT_NE(server->Port(), 0);
    const std::string page = "http://127.0.0.1:" + std::to_string(server->Port()) + "/silent.htm";

    StartedHtmlPrinter print({page}, {"QUORVEX_PRINT_TO_PDF=" + pdfFolder});
    ASSERT_GT(print.Pid(), 0);
    std::vector<pid_t> processes;
    ASSERT_TRUE(qv::test::WaitForProgramBelow(print.Pid(), "QtWebEngineProcess", std::chrono::seconds(60), &processes))
        << "the account's browser loads the page";
    processes = qv::test::ProcessesBelow(print.Pid());
    kill(print.Pid(), SIGKILL);
    (void)print.Wait(std::chrono::seconds(10));
    // The server stays silent meanwhile: a page that fails to load would end the print by itself.
    std::vector<std::string> left;
    for (pid_t pid : qv::test::StillRunningAfter(processes, std::chrono::seconds(10)))
        left.push_back(std::to_string(pid) + " " + qv::test::ProgramOf(pid));
    server.reset();
    EXPECT_EQ(left, std::vector<std::string>()) << "of " << processes.size() << " processes of the print";
}

} // namespace
