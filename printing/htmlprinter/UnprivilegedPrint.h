#pragma once
// HtmlPrinter started as root (the print step of a relay that runs as root) never lays out mail
// in the browser engine with root's rights, nor without the engine's sandbox. It hands the print
// to a second HtmlPrinter that runs under an unprivileged account, "quorvex-print" (which the
// install step makes) or else "nobody", with the sandbox on, and answers that one's exit status.
// The second one sees only a private folder in /tmp that is made for this print and removed
// after it:
//   - a copy of the page with the files of its folder that the page names (a stored part's
//     pictures); links into the page's folder are pointed at the copies;
//   - its home (the browser's profile and cache) and runtime folder;
//   - when printing into PDF files (QUORVEX_PRINT_TO_PDF), the folder for its output, whose
//     files the first one then hands on as the print layer does.
// A web page (an Internet shortcut) is loaded from the network as before. The page's own address
// is handed over in QUORVEX_PAGE_ADDRESS, so that the job title and the footer name it, not the
// copy. No display is handed over: the second one prints off-screen.

#include <string>

namespace qv::htmlprinter {

// The account that the install step makes for HtmlPrinter.
inline constexpr char kPrintAccount[] = "quorvex-print";
// The address that the job title and the page setup name, when the page is loaded from a copy.
inline constexpr char kShownAddressVariable[] = "QUORVEX_PAGE_ADDRESS";

// Prints address (the command line's) as described above; answers HtmlPrinter's exit status.
int PrintAsUnprivileged(const std::string& address);

} // namespace qv::htmlprinter
