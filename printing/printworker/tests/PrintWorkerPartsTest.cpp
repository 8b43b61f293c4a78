// The PrintWorker's pieces that need no printer: the route a type takes, mailcap commands, the
// page setup handed to HtmlPrinter, Internet shortcut files and the print-program runner.
#include "printing/printworker/BrowserPageSetup.h"
#include "printing/printworker/HtmlPrinterRoute.h"
#include "printing/printworker/InternetShortcut.h"
#include "printing/printworker/MailcapPrintCommand.h"
#include "printing/printworker/PartRoute.h"
#include "printing/printworker/PrintProgram.h"

#include "platform/testsupport/ProcessTree.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using namespace qv::printworker;

TEST(PartRoutes, TheMimeTypeDecidesTheRoute)
{
    struct Row {
        const char* type;
        const char* subtype;
        const char* dataPath;
        PartRoute route;
    };
    const Row rows[] = {
        {"text", "plain", "/b/~DB1.txt", PartRoute::Text},
        {"TEXT", "Plain", "/b/~DB1.txt", PartRoute::Text},
        {"text", "enriched", "/b/~DB1", PartRoute::Text},
        {"message", "news", "/b/~DB1.txt", PartRoute::Text},
        {"text", "html", "/b/~DB1.html", PartRoute::Html},
        {"application", "xhtml+xml", "/b/~DB1.xhtml", PartRoute::Html},
        {"application", "x-mswinurl", "/b/~DB1", PartRoute::InternetShortcut},
        {"application", "pdf", "/b/~DB1.pdf", PartRoute::Pdf},
        {"application", "postscript", "/b/~DB1.ps", PartRoute::PostScript},
        {"image", "png", "/b/~DB1.png", PartRoute::Image},
        {"image", "jpeg", "/b/~DB1.jpg", PartRoute::Image},
        {"image", "x-quorvex-unknown", "/b/~DB1", PartRoute::Other},
        // A type without a subtype is no media type: it is read as text/plain.
        {"html", "", "/b/~DB1.txt", PartRoute::Text},
        {"BINARY", "", "/b/~DB1.txt", PartRoute::Text},
        {"font", "woff2", "/b/~DB1", PartRoute::Other},
        // The stored file's name never chooses the way: only the type does.
        {"application", "octet-stream", "/b/~DB1.txt", PartRoute::Other},
        {"application", "octet-stream", "/b/~DB1.url", PartRoute::Other},
        {"application", "octet-stream", "/b/~DB1.lnk", PartRoute::Other},
        {"application", "x-msdownload", "/b/~DB1.exe", PartRoute::Other},
    };
    for (const Row& row : rows) {
        PrintPart part;
        part.type = row.type;
        part.subtype = row.subtype;
        part.dataPath = row.dataPath;
        EXPECT_EQ(RouteForPart(part), row.route) << row.type << "/" << row.subtype << " " << row.dataPath;
    }
}

TEST(MailcapCommands, TheFileIsAlwaysOneWordAndNoShellIsNeeded)
{
    const std::string path = "/var/mail parts/it's \"$(rm -rf x)\"; `id` |.pdf";
    struct Row {
        const char* command;
        std::vector<std::string> argv; // "%s" stands for the path
        bool onStandardInput;
    };
    const Row rows[] = {
        {"lpr %s", {"lpr", "%s"}, false},
        {"lpr '%s'", {"lpr", "%s"}, false},
        {"lpr \"%s\"", {"lpr", "%s"}, false},
        {"a2ps -o - --title=\"A B\" %s", {"a2ps", "-o", "-", "--title=A B", "%s"}, false},
        {"print-it --file=%s --type %t", {"print-it", "--file=%s", "--type", "application/x-test"}, false},
        {"lp -o fit-to-page", {"lp", "-o", "fit-to-page"}, true},
        {"printer 100%% %{charset}x", {"printer", "100%", "x"}, true},
        {"a\\ b %s", {"a b", "%s"}, false},
    };
    for (const Row& row : rows) {
        const auto command = SplitMailcapCommand(row.command, "application/x-test", path);
        ASSERT_TRUE(command) << row.command;
        std::vector<std::string> expected;
        for (std::string word : row.argv) {
            if (const auto at = word.find("%s"); at != std::string::npos)
                word.replace(at, 2, path);
            expected.push_back(word);
        }
        EXPECT_EQ(command->argv, expected) << row.command;
        EXPECT_EQ(command->fileOnStandardInput, row.onStandardInput) << row.command;
    }
    for (const char* shellOnly : {"cat %s | lpr", "lpr %s > /dev/null", "lpr $HOME/%s", "lpr `cat list`",
                                  "a && b %s", "lpr \"$X\" %s", "lpr 'open", ""}) {
        EXPECT_FALSE(SplitMailcapCommand(shellOnly, "application/x-test", path)) << shellOnly;
    }
}

TEST(MailcapCommands, TheFirstUsableEntryForTheTypeWins)
{
    const std::string dir = qv::test::MakeTempDir("mailcap");
    qv::test::WriteFile(dir + "/first",
                        "# comments and blank lines are skipped\n"
                        "\n"
                        "application/x-test; view %s; test=test -n \"$DISPLAY\"; print=never-used %s\n"
                        "application/x-test; view %s; print=zcat %s | lpr\n"
                        "application/x-test; view %s; print=first %s \\; second\n"
                        "application/x-other; view %s; print=other %s\n");
    qv::test::WriteFile(dir + "/second",
                        "application/*; view %s; \\\n"
                        "  print=generic --name=\"a b\" %s\n"
                        "application/x-test; view %s; print=specific %s\n");
    const std::vector<std::string> files{dir + "/missing", dir + "/first", dir + "/second"};
    const auto command = FindMailcapPrintCommand("Application/X-Test", "/f", files);
    ASSERT_TRUE(command);
    // The entries with a test, a pipe or a command list are passed over.
    EXPECT_EQ(command->argv, (std::vector<std::string>{"generic", "--name=a b", "/f"}));
    EXPECT_EQ(FindMailcapPrintCommand("application/x-other", "/f", files)->argv,
              (std::vector<std::string>{"other", "/f"}));
    EXPECT_FALSE(FindMailcapPrintCommand("image/png", "/f", files));
}

TEST(BrowserPageSetups, SenderPagesPartNameAndDate)
{
    BrowserPageSetup setup = MakeBrowserPageSetup("Ann Example (ann@example.com)", "report.html", false);
    EXPECT_EQ(setup.header, "From: Ann Example (ann@example.com)&bPage &p of &P");
    EXPECT_EQ(setup.footer, "report.html&b&d");

    setup = MakeBrowserPageSetup("", "", false);
    EXPECT_EQ(setup.header, "") << "no From address, no header";
    EXPECT_EQ(setup.footer, "&b&d");

    setup = MakeBrowserPageSetup("bob@example.org", "site.url", true);
    EXPECT_EQ(setup.footer, "&u&b&d") << "a shortcut's footer shows the page's address";

    // Codes and line ends in texts from mail are taken literally.
    setup = MakeBrowserPageSetup("Q&A <qa@example.com>", "a&b&p.html\nx", false);
    EXPECT_EQ(setup.header, "From: Q&&A <qa@example.com>&bPage &p of &P");
    EXPECT_EQ(setup.footer, "a&&b&&p.html x&b&d");

    EXPECT_EQ(PageSetupEnvironment(setup),
              (std::vector<std::string>{"QUORVEX_PAGE_HEADER=" + setup.header, "QUORVEX_PAGE_FOOTER=" + setup.footer}));
}

TEST(InternetShortcuts, TheAddressComesFromItsSection)
{
    const std::string dir = qv::test::MakeTempDir("url");
    struct Row {
        const char* content;
        const char* address;
    };
    const Row rows[] = {
        {"[InternetShortcut]\r\nURL=https://example.com/page?a=1\r\n", "https://example.com/page?a=1"},
        {"[DEFAULT]\nBASEURL=http://other.example/\n[InternetShortcut]\nIconIndex=0\n url = http://example.com/ \n",
         "http://example.com/"},
        {"[Other]\nURL=http://wrong.example/\n", ""},
        {"URL=http://outside.example/\n", ""},
        {"", ""},
    };
    int n = 0;
    for (const Row& row : rows) {
        const std::string path = dir + "/s" + std::to_string(++n) + ".url";
        qv::test::WriteFile(path, row.content);
        EXPECT_EQ(ReadShortcutAddress(path), row.address) << row.content;
    }
    qv::test::WriteFile(dir + "/long.url", "[InternetShortcut]\nURL=http://example.com/" + std::string(3000, 'a') + "\n");
    EXPECT_EQ(ReadShortcutAddress(dir + "/long.url"), "") << "a long address is refused, not cut";
    EXPECT_EQ(ReadShortcutAddress(dir + "/missing.url"), "");

    EXPECT_TRUE(IsWebAddress("http://example.com/"));
    EXPECT_TRUE(IsWebAddress("HTTPS://example.com"));
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "http:///x",
                                "https://", "http://exa mple.com/", "about:blank"})
        EXPECT_FALSE(IsWebAddress(refused)) << refused;
}

TEST(PrintPrograms, ExitStatusStandardInputAndMissingPrograms)
{
    const std::string dir = qv::test::MakeTempDir("programs");
    qv::test::WriteFile(dir + "/input", "from the file\n");
    PrintProgram copy;
    copy.argv = {"/bin/sh", "-c", "cat > \"$0\"; echo \"$QV_X\" >> \"$0\"; exit 3", dir + "/copy"};
    copy.standardInput = dir + "/input";
    copy.extraEnvironment = {"QV_X=only for the program"};
    const ProgramResult result = RunPrintCommand(copy, [] { return true; }, 100, 50);
    EXPECT_EQ(result.kind, ProgramResult::Exited);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(qv::test::ReadFile(dir + "/copy"), "from the file\nonly for the program\n");
    EXPECT_EQ(getenv("QV_X"), nullptr);

    PrintProgram missing;
    missing.argv = {dir + "/no-such-program"};
    const ProgramResult notStarted = RunPrintCommand(missing, [] { return true; });
    EXPECT_EQ(notStarted.kind, ProgramResult::NotStarted);
    EXPECT_EQ(notStarted.error, ENOENT);
    missing.argv = {"quorvex-no-such-program-in-path"};
    EXPECT_EQ(RunPrintCommand(missing, [] { return true; }).error, ENOENT);
}

// A program may get its input from memory and have the end of its standard error kept (a long
// one is drained while it runs, so the program never blocks on it); without either it reads
// nothing and writes where this process writes.
TEST(PrintPrograms, InputFromMemoryAndTheEndOfTheErrorOutput)
{
    const std::string dir = qv::test::MakeTempDir("programs");
    PrintProgram talk;
    talk.argv = {"/bin/sh", "-c",
                 "cat > \"$0\"; head -c 200000 /dev/zero | tr '\\0' x >&2; echo >&2; echo 'last words' >&2; exit 4",
                 dir + "/input"};
    talk.inputText = std::string(300000, 'i') + "\nend of input\n";
    talk.keepErrorOutput = true;
    const ProgramResult result = RunPrintCommand(talk, [] { return true; }, 100, 100);
    ASSERT_EQ(result.kind, ProgramResult::Exited);
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(qv::test::ReadFile(dir + "/input"), talk.inputText);
    EXPECT_EQ(result.errorOutput.size(), kKeptErrorBytes);
    EXPECT_TRUE(result.errorOutput.ends_with("x\nlast words\n")) << result.errorOutput.substr(4000);

    PrintProgram plain;
    plain.argv = {"/bin/sh", "-c", "cat > \"$0\"; exit 0", dir + "/empty"};
    const ProgramResult quiet = RunPrintCommand(plain, [] { return true; }, 100, 50);
    EXPECT_EQ(quiet.kind, ProgramResult::Exited);
    EXPECT_EQ(qv::test::ReadFile(dir + "/empty"), "");
    EXPECT_EQ(quiet.errorOutput, "");
}

TEST(PrintPrograms, AClearedRunFlagEndsTheWaitAfterTheCurrentRound)
{
    std::atomic<bool> running{true};
    PrintProgram slow;
    slow.argv = {"sleep", "30"};
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        running = false;
    });
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult result = RunPrintCommand(slow, [&] { return running.load(); }, 1000, 400);
    const auto waited = std::chrono::steady_clock::now() - start;
    cancel.join();
    EXPECT_EQ(result.kind, ProgramResult::StillRunning);
    EXPECT_TRUE(result.cancelled);
    // The cancel came during the first round of 1 s; the wait ended with that round.
    EXPECT_LT(waited, std::chrono::milliseconds(2500));

    // Without a cancel, the rounds run out.
    const ProgramResult outOfRounds = RunPrintCommand(slow, [] { return true; }, 50, 3);
    EXPECT_EQ(outOfRounds.kind, ProgramResult::StillRunning);
    EXPECT_FALSE(outOfRounds.cancelled);
    const ProgramResult longer = RunPrintCommand(slow, [] { return true; }, 500, 3);
    EXPECT_EQ(DescribeProgramResult(longer), "still running after 1 s");
}

// A program that must not outlive the wait is ended with every process of its process group
// when the wait ends, whether its rounds ran out or the run flag was cleared: by a termination
// signal, or by SIGKILL after the grace time when it ignores that.
TEST(PrintPrograms, AProgramGivenUpIsEndedWithEveryProcessItStarted)
{
    const std::string dir = qv::test::MakeTempDir("programs");
    struct Row {
        const char* label;
        const char* script; // starts a process of its own and writes its number to $0
        bool cancel;
        bool graceSpent;
    };
    const Row rows[] = {
        {"rounds ran out", "sleep 300 & echo $! > \"$0\"; wait", false, false},
        {"cancelled", "sleep 300 & echo $! > \"$0\"; wait", true, false},
        {"deaf to the termination signal", "trap '' TERM; sleep 300 & echo $! > \"$0\"; while :; do sleep 1; done",
         false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string started = dir + "/" + std::to_string(&row - rows);
        PrintProgram program;
        program.argv = {"/bin/sh", "-c", row.script, started};
        program.endWhenGivenUp = true;
        std::atomic<bool> running{true};
        const auto start = std::chrono::steady_clock::now();
        const ProgramResult result = RunPrintCommand(
            program,
            [&] {
                if (row.cancel && !qv::test::ReadFile(started).empty())
                    running = false;
                return running.load();
            },
            100, row.cancel ? 300 : 10);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.kind, ProgramResult::Ended);
        EXPECT_EQ(result.cancelled, row.cancel);
        const std::string pid = qv::test::ReadFile(started);
        ASSERT_FALSE(pid.empty()) << "the program started its own process";
        EXPECT_EQ(qv::test::StillRunningAfter({std::stoi(pid)}, std::chrono::seconds(2)), std::vector<pid_t>())
            << "the process it started is gone";
        if (row.graceSpent)
            EXPECT_GE(took, std::chrono::milliseconds(kEndGraceMs));
        else
            EXPECT_LT(took, std::chrono::milliseconds(kEndGraceMs));
    }
}

// HtmlPrinter given up has printed nothing: its part failed; cancelled, it was stopped.
TEST(PrintPrograms, AnHtmlPrinterGivenUpIsAFailedPart)
{
    PrintPart part;
    ProgramResult ended;
    ended.kind = ProgramResult::Ended;
    ended.waitedSeconds = 330;
    const PartOutcome failed = HtmlPrinterOutcome(ended, "/opt/quorvex/HtmlPrinter", part);
    EXPECT_EQ(failed.kind, PartOutcome::Failed);
    EXPECT_EQ(failed.failure, "HtmlPrinter ended with all its processes: it was still running after 330 s");
    EXPECT_EQ(failed.reason, "The program HtmlPrinter could not print this part: it did not end in time.");
    ended.cancelled = true;
    EXPECT_EQ(HtmlPrinterOutcome(ended, "/opt/quorvex/HtmlPrinter", part).kind, PartOutcome::Stopped);
}

} // namespace
