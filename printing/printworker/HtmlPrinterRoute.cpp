#include "printing/printworker/HtmlPrinterRoute.h"

#include "mailstore/CInstallFolder.h"
#include "mailstore/CMessageFolders.h"
#include "platform/com/Com.h"
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/printworker/BrowserPageSetup.h"
#include "printing/printworker/InternetShortcut.h"
#include "printing/printworker/MessageContext.h"
#include "printing/printworker/NoticePage.h"
#include "printing/printworker/PrintLoop.h"
#include "printing/printworker/PrintProgram.h"
#include "printing/printworker/PrintWorkerModule.h"
#include "printing/printworker/PrintWorkerStrings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::printworker {

namespace {

using namespace qv::htmlprinter;

// HtmlPrinter ends its print within its time limit; the wait gives it half a minute more to end,
// rather than the 20 minutes of other print programs.
constexpr int kHtmlPrinterWaitRounds = (kHtmlPrinterTimeLimitSeconds * 1000 + 30000 + kWaitRoundMs - 1) / kWaitRoundMs;

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsProgram(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// HtmlPrinter lets a page load the files beside it: a stored part is printed only from the
// Body folder, where its own pictures are and nothing else.
bool IsInBodyFolder(const std::string& path)
{
    CMessageFolders folders;
    const std::string body = RealPath(folders.GetBodyFolder());
    const std::string file = RealPath(path);
    return !body.empty() && !file.empty() && file.size() > body.size() + 1 &&
           file.compare(0, body.size() + 1, body + "/") == 0 && file.find('/', body.size() + 1) == std::string::npos;
}

// HtmlPrinter's own lines (they begin with "HtmlPrinter: "), without that beginning, in order.
std::vector<std::string> OwnLines(const std::string& errorOutput)
{
    const std::string prefix = std::string(kHtmlPrinterProgram) + ": ";
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < errorOutput.size();) {
        const std::size_t end = std::min(errorOutput.find('\n', at), errorOutput.size());
        if (errorOutput.compare(at, prefix.size(), prefix) == 0 && end > at + prefix.size())
            lines.push_back(errorOutput.substr(at + prefix.size(), end - at - prefix.size()));
        at = end + 1;
    }
    return lines;
}

// HtmlPrinter's own last word on what went wrong, after ": ", or "" when it said nothing.
std::string OwnWords(const std::string& errorOutput)
{
    const std::vector<std::string> lines = OwnLines(errorOutput);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (!line->starts_with(kHtmlPrinterWarning))
            return ": " + CleanForLog(*line, 300);
    return {};
}

// What HtmlPrinter warned of (what it left behind, say), whatever became of the print.
void LogWarnings(const std::string& errorOutput)
{
    for (const std::string& line : OwnLines(errorOutput))
        if (line.starts_with(kHtmlPrinterWarning))
            Log(kLogWarning, std::string(kHtmlPrinterProgram) + ": " +
                                 CleanForLog(line.substr(std::strlen(kHtmlPrinterWarning)), 300));
}

} // namespace

PartOutcome HtmlPrinterOutcome(const ProgramResult& result, const std::string& program, const PrintPart& part)
{
    switch (result.kind) {
    case ProgramResult::Exited:
        if (result.status == kHtmlPrinterPrinted)
            return PrintedOutcome();
        return FailedOutcome(FormatPrintWorkerString(kStrProgramFailed, kHtmlPrinterProgram,
                                                     HtmlPrinterExitText(result.status).c_str()),
                             std::string(kHtmlPrinterProgram) + " could not print the page: " +
                                 HtmlPrinterExitText(result.status) + " (exit status " +
                                 std::to_string(result.status) + ")" + OwnWords(result.errorOutput));
    case ProgramResult::Killed:
        return FailedOutcome(FormatPrintWorkerString(kStrProgramFailed, kHtmlPrinterProgram,
                                                     DescribeProgramResult(result).c_str()),
                             std::string(kHtmlPrinterProgram) + " " + DescribeProgramResult(result));
    case ProgramResult::StillRunning:
        return {result.cancelled ? PartOutcome::Stopped : PartOutcome::Abandoned, {},
                std::string(kHtmlPrinterProgram) + " is " + DescribeProgramResult(result)};
    case ProgramResult::Ended:
        // Given up: nothing of it prints any more, and the part did not print.
        if (!result.cancelled)
            return FailedOutcome(FormatPrintWorkerString(kStrProgramFailed, kHtmlPrinterProgram,
                                                         "it did not end in time"),
                                 std::string(kHtmlPrinterProgram) + " " + DescribeProgramResult(result));
        return {PartOutcome::Stopped, {}, std::string(kHtmlPrinterProgram) + " " + DescribeProgramResult(result)};
    case ProgramResult::NotStarted:
        break;
    }
    const std::string why = DescribeProgramResult(result);
    if (result.error == ENOENT || result.error == ENOTDIR)
        return FailedOutcome(ProgramNotFoundReason(kHtmlPrinterProgram, part),
                             "cannot find " + program + ": " + why);
    return FailedOutcome(FormatPrintWorkerString(kStrProgramNotStarted, kHtmlPrinterProgram, why.c_str()),
                         "cannot start " + program + ": " + why);
}

std::string FindHtmlPrinter()
{
    const std::string module = FolderOf(qv::com::ModulePathOf(reinterpret_cast<const void*>(&FindHtmlPrinter)));
    CInstallFolder install;
    for (const std::string& folder : {CInstallFolder::ProgramFolder(), module, install.GetInstallFolder()}) {
        if (folder.empty())
            continue;
        const std::string path = CInstallFolder::JoinPath(folder, kHtmlPrinterProgram);
        if (IsProgram(path))
            return path;
    }
    return {};
}

std::string HtmlPrinterExitText(int status)
{
    switch (status) {
    case kHtmlPrinterPrinted:
        return "printed";
    case kHtmlPrinterNoAddress:
        return "it was given no address";
    case kHtmlPrinterRefused:
        return "the address was refused";
    case kHtmlPrinterLoadFailed:
        return "the page could not be loaded";
    case kHtmlPrinterTimedOut:
        return "the page did not finish loading or printing in time";
    case kHtmlPrinterNoPrinter:
        return "there is no default printer";
    case kHtmlPrinterPrintFailed:
        return "the printer refused the job";
    default:
        return "an unexpected failure";
    }
}

PartOutcome PrintThroughBrowser(const PrintPart& part, bool shortcut)
{
    std::string address;
    if (shortcut) {
        address = ReadShortcutAddress(part.dataPath);
        if (address.empty())
            return NoticeOutcome(NoAssociationReason(part));
        if (!IsWebAddress(address)) {
            Log(kLogWarning, "Message ID " + std::to_string(part.messageID) + ": the shortcut address \"" +
                                 CleanForLog(address) + "\" is not printed: only http and https pages are printed");
            return NoticeOutcome(FormatPrintWorkerString(kStrAddressRefused, address.c_str()));
        }
    } else {
        if (!IsInBodyFolder(part.dataPath))
            return FailedOutcome(FormatPrintWorkerString(kStrCannotReadFile, part.dataPath.c_str()),
                                 "the HTML part " + CleanForLog(part.dataPath) + " is not a file of the Body folder");
        address = HtmlPrinterFileAddress(part.dataPath);
    }

    const std::string program = FindHtmlPrinter();
    if (program.empty())
        return FailedOutcome(ProgramNotFoundReason(kHtmlPrinterProgram, part),
                             std::string("cannot find ") + kHtmlPrinterProgram + " beside the host program");

    PrintProgram run;
    run.argv = {program, address};
    run.extraEnvironment = PageSetupEnvironment(CurrentBrowserPageSetup(part.partName, shortcut));
    if (!shortcut) {
        // Of its folder, the page may load only the files of its own message.
        const MessageContext context = CurrentMessage();
        std::vector<std::string> files;
        if (context.connection)
            files = MessageFilesIn(*context.connection, part.messageID, FolderOf(part.dataPath));
        run.extraEnvironment.push_back(std::string(kPageFilesVariable) + "=" + kPageFilesOnInput);
        for (const std::string& name : files)
            run.inputText += name + "\n";
    }
    run.keepErrorOutput = true;
    // A print that is given up, or cancelled, leaves nothing of it running.
    run.endWhenGivenUp = true;
    const ProgramResult result = RunPrintCommand(run, IsRunning, kWaitRoundMs, kHtmlPrinterWaitRounds);
    LogWarnings(result.errorOutput);
    return HtmlPrinterOutcome(result, program, part);
}

} // namespace qv::printworker
