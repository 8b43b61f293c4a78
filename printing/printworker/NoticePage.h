#pragma once
// Notice pages: a text print job, printed in place of a part that could not be printed, with
// the header block of the message and a few lines that say why.

#include <string>
#include <vector>

namespace qv::printworker {

struct PrintPart;

// The lines of a part's notice: string 1 with the part's type, the reason, and string 12 with
// the part's name when it has one.
std::vector<std::string> NoticeLines(const PrintPart& part, const std::string& reason);

// The reasons of the notices for a part that has no way to print (strings 3 and 4), and for a
// print program that was not found (string 2).
std::string NoAssociationReason(const PrintPart& part);
std::string ProgramNotFoundReason(const std::string& program, const PrintPart& part);

// Prints the notice under the part's document name. True when it was printed; otherwise
// *failure says why (no default printer, a page the printer did not accept, ...).
bool PrintNoticePage(const PrintPart& part, const std::string& reason, std::string* failure);

// True when there is a default printer to print a notice on.
bool HasDefaultPrinter();

} // namespace qv::printworker
