#include "printing/printworker/PrintWorkerStrings.h"

#include "platform/resources/Resources.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qv::printworker {

namespace {

// Ids 1 to 16 are the texts every translation keeps; 17 and up name the failures that are
// reported on a notice page in place of the part.
const StringTableEntry kStrings[] = {
    {kStrCannotPrintType,
     "Quorvex could not print content type %s/%s.  While printing is not available, you can continue to "
     "use your E-mail application to review this part of the E-mail message."},
    {kStrProgramNotFound, "Cannot find the program %s needed to print files of extension \"%s\"."},
    {kStrNoAssociation, "No print association for files of extension \"%s\"."},
    {kStrNoAssociationNoExt, "No print association for files with no extension."},
    {kStrPageNumber, "Page %d"},
    {kStrSent, "Sent: "},
    {kStrTo, "To:"},
    {kStrFrom, "From: "},
    {kStrSubject, "Subject: "},
    {kStrPageOfPages, "Page &p of &P"},
    {kStrFileName, "(File:  %s)"},
    {kStrShortcutTargetMissing, "Cannot find the file %s pointed to by a shortcut."},
    {kStrCc, "CC:"},
    {kStrPrintingMessage, "Printing message %u of %u."},
    {kStrProgramFailed, "The program %s could not print this part: %s."},
    {kStrProgramNotStarted, "Cannot start the program %s: %s."},
    {kStrAddressRefused, "The address %s is not printed: only http and https pages are printed."},
    {kStrPrinterRefused, "The printer did not accept this part: %s."},
    {kStrCannotReadFile, "Cannot read the file %s."},
};

HINSTANCE Module()
{
    static const HINSTANCE module = RegisterStringTable("PrintWorker", kStrings);
    return module;
}

} // namespace

std::string LoadPrintWorkerString(UINT id)
{
    return LoadStringText(Module(), id);
}

namespace detail {

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

} // namespace detail

} // namespace qv::printworker
