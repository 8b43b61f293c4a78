#include "printing/printworker/PartPrinter.h"

#include "printing/printworker/CupsRoute.h"
#include "printing/printworker/HtmlPrinterRoute.h"
#include "printing/printworker/MailcapPrintCommand.h"
#include "printing/printworker/NoticePage.h"
#include "printing/printworker/PartRoute.h"
#include "printing/printworker/PrintProgram.h"
#include "printing/printworker/PrintTextFile.h"
#include "printing/printworker/PrintWorkerModule.h"
#include "printing/printworker/PrintWorkerStrings.h"

#include <cerrno>

namespace qv::printworker {

namespace {

// The title of a job the printer takes as it is: the name the sender gave, else the file's.
std::string JobTitle(const PrintPart& part)
{
    return part.partName.empty() ? DocumentNameOf(part) : part.partName;
}

PartOutcome PrinterFailure(const std::string& failure)
{
    return FailedOutcome(FormatPrintWorkerString(kStrPrinterRefused, failure.c_str()), failure);
}

PartOutcome PrintText(const PrintPart& part)
{
    const TextFileOutcome outcome = PrintTextFile(part.dataPath, DocumentNameOf(part), part.charset);
    switch (outcome.result) {
    case TextFileResult::Printed:
        return PrintedOutcome();
    case TextFileResult::CannotRead:
        return FailedOutcome(FormatPrintWorkerString(kStrCannotReadFile, part.dataPath.c_str()), outcome.failure);
    case TextFileResult::NotPrinted:
        break;
    }
    return PrinterFailure(outcome.failure);
}

PartOutcome FromCups(const CupsOutcome& outcome)
{
    return outcome.printed ? PrintedOutcome() : PrinterFailure(outcome.failure);
}

PartOutcome PrintWithMailcap(const PrintPart& part)
{
    const auto command = FindMailcapPrintCommand(MediaTypeOf(part), part.dataPath);
    if (!command)
        return NoticeOutcome(NoAssociationReason(part));
    const std::string& program = command->argv.front();
    PrintProgram run;
    run.argv = command->argv;
    if (command->fileOnStandardInput)
        run.standardInput = part.dataPath;
    const ProgramResult result = RunPrintCommand(run, IsRunning);
    const std::string described = DescribeProgramResult(result);
    switch (result.kind) {
    case ProgramResult::Exited:
        if (result.status == 0)
            return PrintedOutcome();
        [[fallthrough]];
    case ProgramResult::Killed:
        return FailedOutcome(FormatPrintWorkerString(kStrProgramFailed, program.c_str(), described.c_str()),
                             "the print command \"" + CleanForLog(command->command) + "\" failed: " + described);
    case ProgramResult::StillRunning:
    case ProgramResult::Ended:
        return {result.cancelled ? PartOutcome::Stopped : PartOutcome::Abandoned, {},
                "the print command \"" + CleanForLog(command->command) + "\" is " + described};
    case ProgramResult::NotStarted:
        break;
    }
    if (result.error == ENOENT || result.error == ENOTDIR)
        return FailedOutcome(ProgramNotFoundReason(program, part), "cannot find the print program " + program);
    return FailedOutcome(FormatPrintWorkerString(kStrProgramNotStarted, program.c_str(), described.c_str()),
                         "cannot start the print program " + program + ": " + described);
}

std::string PartLabel(const PrintPart& part)
{
    std::string label = "message ID " + std::to_string(part.messageID) + ", part " +
                        CleanForLog(part.type + "/" + part.subtype, 80);
    if (!part.partName.empty())
        label += " \"" + CleanForLog(part.partName) + "\"";
    return label;
}

void PrintNotice(const PrintPart& part, const std::string& reason)
{
    std::string why;
    if (!PrintNoticePage(part, reason, &why)) {
        const std::string text = "The notice page for " + PartLabel(part) + " was not printed: " + why;
        Log(kLogError, text);
        SetStatus(text);
    }
}

void Report(const PrintPart& part, const PartOutcome& outcome, PrintTally* tally)
{
    PrintTally ignored;
    PrintTally& counts = tally ? *tally : ignored;
    switch (outcome.kind) {
    case PartOutcome::Printed:
        ++counts.printed;
        break;
    case PartOutcome::Notice:
        ++counts.notices;
        PrintNotice(part, outcome.reason);
        break;
    case PartOutcome::Failed: {
        ++counts.failed;
        const std::string text = "Could not print " + PartLabel(part) + ": " + outcome.failure;
        Log(kLogError, text);
        SetStatus(text);
        if (HasDefaultPrinter())
            PrintNotice(part, outcome.reason);
        break;
    }
    case PartOutcome::Abandoned:
        Log(kLogWarning, "Stopped waiting for " + PartLabel(part) + ": " + outcome.failure);
        break;
    case PartOutcome::Stopped:
        Log(kLogEvent, "Printing cancelled during " + PartLabel(part) + ": " + outcome.failure);
        break;
    }
}

} // namespace

PartOutcome PrintByAssociation(const PrintPart& part)
{
    // The parser stores a part without a file when it could not make one.
    if (part.dataPath.empty())
        return FailedOutcome(FormatPrintWorkerString(kStrCannotReadFile, "(none)"), "the part has no stored file");
    switch (RouteForPart(part)) {
    case PartRoute::Text:
        return PrintText(part);
    case PartRoute::Html:
        return PrintThroughBrowser(part, false);
    case PartRoute::InternetShortcut:
        return PrintThroughBrowser(part, true);
    case PartRoute::Pdf:
        return FromCups(PrintPdfPart(part.dataPath, JobTitle(part)));
    case PartRoute::PostScript:
        return FromCups(PrintPostScriptPart(part.dataPath, JobTitle(part)));
    case PartRoute::Image:
        return FromCups(PrintImagePart(part.dataPath, JobTitle(part)));
    case PartRoute::Other:
        break;
    }
    return PrintWithMailcap(part);
}

int PrintContentPart(const PrintPart& part, PrintTally* tally)
{
    if (!IsRunning())
        return 1;
    Report(part, PrintByAssociation(part), tally);
    return IsRunning() ? 0 : 1;
}

} // namespace qv::printworker
