#pragma once
// Printing one stored part (the part printer of the print loop): the way the part's MIME type
// names (PartRoute.h), and the report of what went wrong. A failure (no default printer, a job
// or page the printer refused, a print program that could not start or ended with an error)
// is logged, shown on the status line and, where a printer exists, printed as a notice page in
// place of the part; it is never counted as printed.

#include "printing/printworker/PartOutcome.h"
#include "printing/printworker/PrintPart.h"

namespace qv::printworker {

// Counts of what the print loop printed.
struct PrintTally {
    unsigned printed = 0; // parts printed
    unsigned notices = 0; // parts with a notice page in their place
    unsigned failed = 0;  // parts that failed
};

// Prints the part and reports the outcome. 0 to go on with the next part, 1 to stop the loop
// (the run flag is cleared).
int PrintContentPart(const PrintPart& part, PrintTally* tally = nullptr);

// Only the printing, by the way the part's type names (its "association"), without the report.
PartOutcome PrintByAssociation(const PrintPart& part);

} // namespace qv::printworker
