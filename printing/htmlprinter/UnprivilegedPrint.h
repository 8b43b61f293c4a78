#pragma once
// HtmlPrinter started as root (the print step of a relay that runs as root) never lays out mail
// in the browser engine with root's rights, nor without the engine's sandbox. It hands the print
// to a second HtmlPrinter that runs under the account "quorvex-print" (which the install step
// makes), with the sandbox on, and answers that one's exit status. Without that account it
// prints nothing: "nobody" does not stand in for it, since other services run as nobody, and
// whatever runs as the print account can read the mail being printed and write what root then
// hands on.
// The second one sees only a folder in /tmp that root makes for this print and removes after it
// (PrintStage.h):
//   - a copy of the page with the files of its folder that the page names (a stored part's
//     pictures) and that belong to its message (the list the PrintWorker hands over); links
//     into the page's folder are pointed at the copies;
//   - its home (the browser's profile and cache), runtime and temporary folders;
//   - when printing into PDF files (QUORVEX_PRINT_TO_PDF), the folder for its output, whose
//     files the first one then hands on as the print layer does.
// The whole print ends within kHtmlPrinterTimeLimitSeconds, root's own work included (removing
// the stages of earlier prints, copying the page, handing on PDF files, removing the stage): the
// second one gets all of it but 20 seconds. It is ended with every process it started
// (PrintProcesses.h) when it ends, when its time is up, when this one gets a termination signal
// (SIGTERM, SIGINT, SIGHUP: the stage is then removed within 3 seconds), and when this one ends
// in any other way. What root could not remove is named on standard error in a Warning line
// (kHtmlPrinterWarning), after everything else.
// A web page (an Internet shortcut) is loaded from the network as before. The page's own address
// is handed over in QUORVEX_PAGE_ADDRESS, so that the job title and the footer name it, not the
// copy. No display is handed over: the second one prints off-screen.

#include "printing/htmlprinter/PageFiles.h"

#include <string>

namespace qv::htmlprinter {

// The account that the install step makes for HtmlPrinter.
inline constexpr char kPrintAccount[] = "quorvex-print";
// The address that the job title and the page setup name, when the page is loaded from a copy.
inline constexpr char kShownAddressVariable[] = "QUORVEX_PAGE_ADDRESS";

// Prints address (the command line's) as described above; answers HtmlPrinter's exit status.
int PrintAsUnprivileged(const std::string& address, const PageFiles& files);

} // namespace qv::htmlprinter
