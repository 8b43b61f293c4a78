#pragma once
// The PrintWorker's string table: the texts of its notice pages, its header block, its page
// footer and its status line, loaded by number (platform/resources).

#include "platform/wintypes.h"

#include <string>
#include <type_traits>

namespace qv::printworker {

enum PrintWorkerString : UINT {
    kStrCannotPrintType = 1,      // "... could not print content type %s/%s. ..."
    kStrProgramNotFound = 2,      // program, extension
    kStrNoAssociation = 3,        // extension
    kStrNoAssociationNoExt = 4,   //
    kStrPageNumber = 5,           // page number
    kStrSent = 6,                 // label
    kStrTo = 7,                   // label
    kStrFrom = 8,                 // label
    kStrSubject = 9,              // label
    kStrPageOfPages = 11,         // page-setup codes
    kStrFileName = 12,            // part name
    kStrShortcutTargetMissing = 13,
    kStrCc = 14,                  // label
    kStrPrintingMessage = 16,     // n, count
    kStrProgramFailed = 17,       // program, why
    kStrProgramNotStarted = 18,   // program, why
    kStrAddressRefused = 19,      // address
    kStrPrinterRefused = 20,      // why
    kStrCannotReadFile = 21,      // path
};

// The text of a string; "" for an unknown id.
std::string LoadPrintWorkerString(UINT id);

// The text of a string with printf-style arguments (%s, %d, %u) filled in.
template <typename... Args>
std::string FormatPrintWorkerString(UINT id, Args... args);

namespace detail {
// The format is a pointer passed by value: va_start after a parameter of reference type is
// undefined behaviour.
std::string FormatText(const char* format, ...);
}

template <typename... Args>
std::string FormatPrintWorkerString(UINT id, Args... args)
{
    static_assert(((std::is_arithmetic_v<Args> || std::is_same_v<Args, const char*>) && ...),
                  "pass texts as const char* and numbers as int or unsigned");
    const std::string format = LoadPrintWorkerString(id);
    return detail::FormatText(format.c_str(), args...);
}

} // namespace qv::printworker
