#include "printing/printworker/NoticePage.h"

#include "platform/print/Print.h"
#include "printing/printworker/PrintPart.h"
#include "printing/printworker/PrintWorkerStrings.h"
#include "printing/printworker/TextPagePrinter.h"

#include <exception>

namespace qv::printworker {

namespace {

// The extension the notice names: the stored file's, else the one of the name the sender gave.
std::string NoticeExtension(const PrintPart& part)
{
    const std::string extension = ExtensionOf(part.dataPath);
    return extension.empty() ? ExtensionOf(part.partName) : extension;
}

} // namespace

std::vector<std::string> NoticeLines(const PrintPart& part, const std::string& reason)
{
    std::vector<std::string> lines{
        FormatPrintWorkerString(kStrCannotPrintType, part.type.c_str(), part.subtype.c_str()), reason};
    if (!part.partName.empty())
        lines.push_back(FormatPrintWorkerString(kStrFileName, part.partName.c_str()));
    return lines;
}

std::string NoAssociationReason(const PrintPart& part)
{
    const std::string extension = NoticeExtension(part);
    return extension.empty() ? LoadPrintWorkerString(kStrNoAssociationNoExt)
                             : FormatPrintWorkerString(kStrNoAssociation, extension.c_str());
}

std::string ProgramNotFoundReason(const std::string& program, const PrintPart& part)
{
    return FormatPrintWorkerString(kStrProgramNotFound, program.c_str(), NoticeExtension(part).c_str());
}

bool HasDefaultPrinter()
{
    char name[512];
    DWORD size = sizeof name;
    return GetDefaultPrinterA(name, &size) || GetLastError() == static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER);
}

bool PrintNoticePage(const PrintPart& part, const std::string& reason, std::string* failure)
{
    try {
        TextPagePrinter printer(DocumentNameOf(part));
        printer.PrintHeaderBlock();
        for (const std::string& line : NoticeLines(part, reason))
            printer.PrintLine(line, true);
        printer.FinishPage();
        if (printer.EndDocument())
            return true;
        *failure = printer.FailureText();
    } catch (const std::exception& e) {
        *failure = e.what();
    }
    return false;
}

} // namespace qv::printworker
