#pragma once
// Parts the print system prints itself: PDF documents as they are, PostScript through CUPS's
// own conversion, and pictures laid out on a page of the default printer as a PDF document.

#include <string>

namespace qv::printworker {

struct CupsOutcome {
    bool printed = false;
    bool noPrinter = false; // there is no default printer
    std::string failure;    // what went wrong, when not printed
};

CupsOutcome PrintPdfPart(const std::string& path, const std::string& title);
CupsOutcome PrintPostScriptPart(const std::string& path, const std::string& title);
CupsOutcome PrintImagePart(const std::string& path, const std::string& title);

} // namespace qv::printworker
