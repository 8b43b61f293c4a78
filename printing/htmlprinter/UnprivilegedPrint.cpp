#include "printing/htmlprinter/UnprivilegedPrint.h"

#include "platform/print/Print.h"
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/htmlprinter/PageAddress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::htmlprinter {

namespace {

namespace fs = std::filesystem;

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<Account> FindAccount()
{
    for (const char* name : {kPrintAccount, "nobody"}) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (getpwnam_r(name, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_uid != 0)
            return Account{found->pw_uid, found->pw_gid};
    }
    return std::nullopt;
}

bool ReadWhole(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    *bytes = std::move(text).str();
    return !in.bad();
}

// A new file of the stage, owned by the account; never written through a link.
bool WriteOwned(const std::string& path, const std::string& bytes, const Account& account)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = fchown(fd, account.uid, account.gid) == 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    return close(fd) == 0 && written;
}

bool MakeOwnedFolder(const std::string& path, const Account& account)
{
    return mkdir(path.c_str(), 0700) == 0 && chown(path.c_str(), account.uid, account.gid) == 0;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
        text->replace(at, from.size(), to);
}

// The page and the files of its folder that it names (its pictures) into the stage, with its links
// into its folder pointed at the copies. Answers the staged page's path, empty on failure.
std::string StagePage(const PageAddress& page, const std::string& stage, const Account& account)
{
    const std::string path = page.filePath.toStdString();
    const std::string folder = page.folder.toStdString();
    std::string text;
    if (!ReadWhole(path, &text))
        return {};
    const std::string name = fs::path(path).filename().string();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string other = entry.path().filename().string();
        if (other == name || text.find(other) == std::string::npos || !entry.is_regular_file(error) ||
            entry.is_symlink(error))
            continue;
        std::string bytes;
        if (ReadWhole(entry.path().string(), &bytes))
            (void)WriteOwned(stage + "/" + other, bytes, account); // a picture missing prints without it
    }
    ReplaceAll(&text, folder + "/", stage + "/");
    const std::string staged = stage + "/" + name;
    return WriteOwned(staged, text, account) ? staged : std::string();
}

// The relay's environment without what would reach beyond the stage (its home, runtime folder,
// display, the print layer's PDF folder) or switch the browser's sandbox off. The relay's
// default printer is named, since the second one has another home (and so other lpoptions).
std::vector<std::string> StageEnvironment(const std::string& stage, const std::string& address, bool pdf)
{
    std::string printer;
    char name[1024];
    DWORD size = sizeof name;
    if (!pdf && !std::getenv("QUORVEX_PRINTER") && GetDefaultPrinterA(name, &size))
        printer = name;
    static const char* const kLeftOut[] = {
        "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "DISPLAY",
        "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "QTWEBENGINE_DISABLE_SANDBOX",
        "QTWEBENGINE_CHROMIUM_FLAGS", "QUORVEX_PRINT_TO_PDF", kShownAddressVariable};
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool leftOut = false;
        for (const char* variable : kLeftOut)
            leftOut = leftOut || name == variable;
        if (!leftOut)
            environment.push_back(entry);
    }
    environment.push_back("HOME=" + stage + "/home");
    environment.push_back("XDG_RUNTIME_DIR=" + stage + "/run");
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back(std::string(kShownAddressVariable) + "=" + address);
    if (pdf)
        environment.push_back("QUORVEX_PRINT_TO_PDF=" + stage + "/pdf");
    if (!printer.empty())
        environment.push_back("QUORVEX_PRINTER=" + printer);
    return environment;
}

// execve's form of a list of texts: pointers into them, and a null pointer at the end.
std::vector<char*> NullEnded(std::vector<std::string>& texts)
{
    std::vector<char*> pointers(texts.size() + 1, nullptr);
    std::transform(texts.begin(), texts.end(), pointers.begin(), [](std::string& text) { return text.data(); });
    return pointers;
}

// This program again, as the account, in the stage; its exit status.
int RunAs(const Account& account, const std::string& stage, std::vector<std::string> argv,
          std::vector<std::string> environment)
{
    std::vector<char*> args = NullEnded(argv);
    std::vector<char*> env = NullEnded(environment);
    const pid_t pid = fork();
    if (pid < 0)
        return kHtmlPrinterFailed;
    if (pid == 0) {
        if (chdir(stage.c_str()) == 0 && setgroups(0, nullptr) == 0 && setgid(account.gid) == 0 &&
            setuid(account.uid) == 0)
            execve("/proc/self/exe", args.data(), env.data());
        _exit(kHtmlPrinterFailed);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kHtmlPrinterFailed;
}

// The PDF files of the stage's output folder, handed on as the print layer hands on a print.
bool HandOnPdfs(const std::string& folder)
{
    bool handed = true;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_symlink(error) || !entry.is_regular_file(error) || entry.path().extension() != ".pdf")
            continue;
        const std::string title = entry.path().stem().string();
        handed = qv::print::PrintPdfFile(qv::print::kPdfPrinterName, entry.path().c_str(), title.c_str()) > 0 &&
                 handed;
    }
    return handed;
}

} // namespace

int PrintAsUnprivileged(const std::string& address)
{
    const std::optional<Account> account = FindAccount();
    if (!account) {
        std::fprintf(stderr, "HtmlPrinter: no unprivileged account (%s or nobody) to print with\n", kPrintAccount);
        return kHtmlPrinterFailed;
    }
    // In /tmp, not TMPDIR: the account must reach the folder, and TMPDIR may be root's own.
    std::string stage = "/tmp/quorvex-html-XXXXXX";
    if (!mkdtemp(stage.data()) || chown(stage.c_str(), account->uid, account->gid) != 0 ||
        !MakeOwnedFolder(stage + "/home", *account) || !MakeOwnedFolder(stage + "/run", *account)) {
        std::fprintf(stderr, "HtmlPrinter: cannot make a folder for the print\n");
        return kHtmlPrinterFailed;
    }
    const char* pdfFolder = std::getenv("QUORVEX_PRINT_TO_PDF");
    const bool pdf = pdfFolder && *pdfFolder;
    int status = kHtmlPrinterFailed;
    // Anything but a stored page that exists goes on as it is: the second one says what it is.
    std::string loaded = address;
    bool readable = true;
    const PageAddress page = ParsePageAddress(QString::fromStdString(address));
    if (page.kind == PageAddress::Kind::StoredFile && !page.filePath.isEmpty()) {
        const std::string staged = StagePage(page, stage, *account);
        readable = !staged.empty();
        loaded = HtmlPrinterFileAddress(staged);
    }
    if (!readable) {
        std::fprintf(stderr, "HtmlPrinter: cannot read the page: %s\n", address.c_str());
        status = kHtmlPrinterLoadFailed;
    } else if (!pdf || MakeOwnedFolder(stage + "/pdf", *account)) {
        status = RunAs(*account, stage, {kHtmlPrinterProgram, loaded}, StageEnvironment(stage, address, pdf));
        if (status == kHtmlPrinterPrinted && pdf && !HandOnPdfs(stage + "/pdf"))
            status = kHtmlPrinterPrintFailed;
    }
    std::error_code error;
    fs::remove_all(stage, error);
    return status;
}

} // namespace qv::htmlprinter
