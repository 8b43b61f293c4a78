#include "printing/htmlprinter/UnprivilegedPrint.h"

#include "platform/print/Print.h"
#include "platform/registry/RegFile.h"
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/htmlprinter/PageAddress.h"
#include "printing/htmlprinter/PageReferences.h"
#include "printing/htmlprinter/PrintProcesses.h"
#include "printing/htmlprinter/PrintStage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace qv::htmlprinter {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where stages are made: a folder that the account can reach and in which only root can rename
// root's entries (sticky). Not TMPDIR, which may be root's own.
constexpr char kStageParent[] = "/tmp";

// Of the print's time, what the account's HtmlPrinter does not get: kept for root's own work
// after it (ending the print's processes, handing the PDF files on, removing the stage).
constexpr std::chrono::seconds kRootReserve{20};
// The most that removing the stages of earlier prints may take.
constexpr std::chrono::seconds kLeftStagesTime{10};
// After a termination signal, the most that removing the stage may take: the PrintWorker gives
// the whole end 10 seconds.
constexpr std::chrono::seconds kRemovalAfterSignal{3};

volatile sig_atomic_t g_terminated = 0;

void OnTerminationSignal(int)
{
    g_terminated = 1;
}

// A termination signal (the PrintWorker giving the print up, a relay that closes) ends the print
// as its time limit does: its processes are ended and its stage is removed.
void EndOnTerminationSignal()
{
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        (void)sigaction(signal, &action, nullptr);
}

// The print account; "nobody" does not stand in for it (see UnprivilegedPrint.h).
std::optional<PrintAccount> FindAccount()
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwnam_r(kPrintAccount, &entry, buffer, sizeof buffer, &found) != 0 || !found || found->pw_uid == 0 ||
        found->pw_gid == 0)
        return std::nullopt;
    return PrintAccount{found->pw_uid, found->pw_gid};
}

// A regular file of the folder, open for reading; never through a link, never a FIFO.
FileDescriptor OpenRegular(int folder, const std::string& name, struct stat* info)
{
    FileDescriptor file(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.IsOpen() && (fstat(file.Get(), info) != 0 || !S_ISREG(info->st_mode)))
        return {};
    return file;
}

bool CopyToStage(int folder, const std::string& name, const PrintStage& stage)
{
    struct stat info {};
    const FileDescriptor source = OpenRegular(folder, name, &info);
    std::string bytes;
    if (!source.IsOpen() || !qv::registry::ReadAll(source.Get(), &bytes))
        return false;
    const FileDescriptor copy = stage.NewPageFile(name);
    return copy.IsOpen() && qv::registry::WriteAll(copy.Get(), bytes);
}

// The names of the folder's files, for a page without the list of its message's files.
std::unordered_set<std::string> FolderNames(const std::string& folder)
{
    std::unordered_set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// The page and the files of its folder that it names (its pictures) into page/ of the stage,
// with its links into its folder pointed at the copies: one pass over the page for its
// references, one look-up for each. *staged gets the copy's path; answers an exit status.
int StagePage(const PageAddress& page, const PageFiles& files, const PrintStage& stage,
              const std::function<bool()>& timeUp, std::string* staged)
{
    const std::string folder = page.folder.toStdString();
    const std::string name = fs::path(page.filePath.toStdString()).filename().string();
    const FileDescriptor source(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    const FileDescriptor pageFile = source.IsOpen() ? OpenRegular(source.Get(), name, &info) : FileDescriptor();
    std::string text;
    if (!pageFile.IsOpen() || !qv::registry::ReadAll(pageFile.Get(), &text)) {
        std::fprintf(stderr, "HtmlPrinter: cannot read the page: %s/%s\n", folder.c_str(), name.c_str());
        return kHtmlPrinterLoadFailed;
    }
    // Of the folder, the page may use the files of its message when the PrintWorker named them,
    // else any.
    const std::unordered_set<std::string> everyFile = files ? std::unordered_set<std::string>() : FolderNames(folder);
    const std::unordered_set<std::string>& usable = files ? *files : everyFile;
    std::unordered_set<std::string> named;
    std::vector<std::string> wanted;
    ForEachFolderReference(text, folder, [&](const FolderReference& reference) {
        if (reference.name != name && usable.contains(reference.name) && named.insert(reference.name).second)
            wanted.push_back(reference.name);
    });
    std::unordered_set<std::string> copied;
    for (const std::string& file : wanted) {
        if (timeUp()) {
            std::fprintf(stderr, "HtmlPrinter: copying the page's files took longer than the print may take\n");
            return kHtmlPrinterTimedOut;
        }
        if (CopyToStage(source.Get(), file, stage)) // a picture missing prints without it
            copied.insert(file);
    }
    const FileDescriptor copy = stage.NewPageFile(name);
    const std::string pointed = PointReferencesAt(text, folder, copied, stage.PageFolder());
    if (!copy.IsOpen() || !qv::registry::WriteAll(copy.Get(), pointed)) {
        std::fprintf(stderr, "HtmlPrinter: cannot copy the page into %s: %s\n", stage.PageFolder().c_str(),
                     std::strerror(errno));
        return kHtmlPrinterFailed;
    }
    *staged = stage.PageFolder() + "/" + name;
    return kHtmlPrinterPrinted;
}

// The relay's environment without what would reach beyond the stage (its home, runtime and
// temporary folders, display, the print layer's PDF folder) or switch the browser's sandbox
// off. The relay's default printer is named, since the second one has another home (and so
// other lpoptions).
std::vector<std::string> StageEnvironment(const PrintStage& stage, const std::string& address, bool pdf)
{
    std::string printer;
    char name[1024];
    DWORD size = sizeof name;
    if (!pdf && !std::getenv("QUORVEX_PRINTER") && GetDefaultPrinterA(name, &size))
        printer = name;
    static const char* const kLeftOut[] = {
        "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR", "DISPLAY",
        "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "QTWEBENGINE_DISABLE_SANDBOX",
        "QTWEBENGINE_CHROMIUM_FLAGS", "QUORVEX_PRINT_TO_PDF", kShownAddressVariable, kPageFilesVariable};
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string variable = entry.substr(0, entry.find('='));
        bool leftOut = false;
        for (const char* left : kLeftOut)
            leftOut = leftOut || variable == left;
        if (!leftOut)
            environment.push_back(entry);
    }
    environment.push_back("HOME=" + stage.Path() + "/home");
    environment.push_back("XDG_RUNTIME_DIR=" + stage.Path() + "/run");
    environment.push_back("TMPDIR=" + stage.Path() + "/tmp");
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back(std::string(kShownAddressVariable) + "=" + address);
    if (pdf)
        environment.push_back("QUORVEX_PRINT_TO_PDF=" + stage.Path() + "/pdf");
    if (!printer.empty())
        environment.push_back("QUORVEX_PRINTER=" + printer);
    return environment;
}

} // namespace

int PrintAsUnprivileged(const std::string& address, const PageFiles& files)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(kHtmlPrinterTimeLimitSeconds);
    const Clock::time_point accountEnd = end - kRootReserve;
    EndOnTerminationSignal();
    const auto accountTimeUp = [accountEnd] { return g_terminated != 0 || Clock::now() >= accountEnd; };
    std::vector<std::string> warnings;
    // What it warns of is said last, after whatever went wrong.
    const auto done = [&warnings](int status) {
        for (const std::string& warning : warnings)
            std::fprintf(stderr, "HtmlPrinter: %s%s\n", kHtmlPrinterWarning, warning.c_str());
        return status;
    };
    const std::optional<PrintAccount> account = FindAccount();
    if (!account) {
        std::fprintf(stderr,
                     "HtmlPrinter: there is no account \"%s\" to print with "
                     "(the install step run by root makes it)\n",
                     kPrintAccount);
        return kHtmlPrinterFailed;
    }
    RemovalBound leftBound;
    leftBound.deadline = std::min(accountEnd, Clock::now() + kLeftStagesTime);
    for (const std::string& left : RemoveLeftStages(kStageParent, &leftBound))
        warnings.push_back("the folder of an earlier print " + left + " is left; the next print removes more of it");
    std::string why;
    const std::unique_ptr<PrintStage> stage = PrintStage::Make(kStageParent, *account, &why);
    if (!stage) {
        std::fprintf(stderr, "HtmlPrinter: cannot make a folder for the print: %s\n", why.c_str());
        return done(kHtmlPrinterFailed);
    }
    const char* pdfFolder = std::getenv("QUORVEX_PRINT_TO_PDF");
    const bool pdf = pdfFolder && *pdfFolder;
    int status = kHtmlPrinterPrinted;
    // Anything but a stored page that exists goes on as it is: the second one says what it is.
    std::string loaded = address;
    const PageAddress page = ParsePageAddress(QString::fromStdString(address));
    if (page.kind == PageAddress::Kind::StoredFile && !page.filePath.isEmpty()) {
        std::string staged;
        status = StagePage(page, files, *stage, accountTimeUp, &staged);
        loaded = HtmlPrinterFileAddress(staged);
    }
    if (status == kHtmlPrinterPrinted) {
        status = RunPrintProcesses(*account, stage->Path(), {kHtmlPrinterProgram, loaded},
                                   StageEnvironment(*stage, address, pdf), accountTimeUp);
        if (status == kHtmlPrinterTimedOut && g_terminated)
            std::fprintf(stderr, "HtmlPrinter: the print was ended before it was done\n");
        else if (status == kHtmlPrinterTimedOut)
            std::fprintf(stderr, "HtmlPrinter: the print did not end within %d seconds\n",
                         kHtmlPrinterTimeLimitSeconds - static_cast<int>(kRootReserve.count()));
    }
    if (status == kHtmlPrinterPrinted && pdf &&
        !stage->HandOnPdfs([end](const std::string& path, const std::string& title) {
            if (g_terminated || Clock::now() >= end)
                return false;
            if (qv::print::PrintPdfFile(qv::print::kPdfPrinterName, path.c_str(), title.c_str()) > 0)
                return true;
            std::fprintf(stderr, "HtmlPrinter: the printer refused the job: %s\n", qv::print::PrintErrorText().c_str());
            return false;
        }))
        status = kHtmlPrinterPrintFailed;
    RemovalBound bound;
    bound.deadline = g_terminated ? std::min(end, Clock::now() + kRemovalAfterSignal) : end;
    if (!stage->Remove(&bound, &why))
        warnings.push_back("the folder of the print " + stage->Path() + " could not be removed wholly (" + why +
                           "); the next print removes it");
    return done(status);
}

} // namespace qv::htmlprinter
