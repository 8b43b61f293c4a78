#pragma once
// How a program starts HtmlPrinter, the HTML printing program, and what its exit status means.
//
// Command line: HtmlPrinter <address>. All arguments after the program name, joined with
// blanks, are the address, so a caller may pass it as one argument even when it holds blanks:
//   "file://" followed by a local path, exactly as it is on disk (not percent-encoded):
//       file:///opt/quorvex/Messages/Body/part.html; the page may load only files inside the
//       folder of that file (the stored part's own images) and nothing from the network;
//   an "http://" or "https://" address (an Internet shortcut's page), loaded from the network;
//   any other address is refused (exit status kHtmlPrinterRefused).
// JavaScript is off for every page. The page is printed on the default printer of the printing
// layer (platform/print/Print.h, which also follows QUORVEX_PRINTER and QUORVEX_PRINT_TO_PDF).
//
// Page setup: the header and footer come from two environment variables that the caller sets
// for HtmlPrinter's process only, so no other program's settings change:
//   QUORVEX_PAGE_HEADER   printed at the top of every page
//   QUORVEX_PAGE_FOOTER   printed at the foot of every page
// Each is one line with the browser's page-setup codes:
//   &b  separates sections: "left", "left&bright", or "left&bcentre&bright"
//   &p  the page number            &P  the number of pages
//   &u  the page's address         &w  the page's title
//   &d  the date, short form       &D  the date, long form (the locale's forms)
//   &t  the time, locale form      &T  the time, 24-hour form
//   &&  one "&"
// An unset variable means the browser's own default ("&w&bPage &p of &P" for the header,
// "&u&b&d" for the footer); a variable set to "" means no header or footer.
// The print job's title is the address when the footer begins with "&u", else the footer's
// first section (e.g. the part name), or the address when that is empty.
//
// The files a stored page may load: with QUORVEX_PAGE_FILES=stdin, standard input holds the names
// of the files of the page's folder that belong to the message being printed, one per line (the
// PrintWorker hands them over; names alone, no folder). The page then loads, of its folder, only
// itself and those files. Without the variable it may load any file of its folder.
//
// HtmlPrinter runs without a display (Qt's offscreen platform when none is set), always with the
// browser's sandbox. Started as root, it prints through a copy of itself that runs under an
// unprivileged account and sees only the page (UnprivilegedPrint.h).
// A page that has not finished loading after 180 seconds is given up; started as root, the
// whole print (root's own work included) ends within kHtmlPrinterTimeLimitSeconds, and a
// termination signal ends it at once, every process of it.

#include <string>
#include <vector>

namespace qv::htmlprinter {

// The program's file name; it lies beside the host program.
inline constexpr char kHtmlPrinterProgram[] = "HtmlPrinter";

inline constexpr char kPageFilesVariable[] = "QUORVEX_PAGE_FILES";
inline constexpr char kPageFilesOnInput[] = "stdin";
inline constexpr char kPageHeaderVariable[] = "QUORVEX_PAGE_HEADER";
inline constexpr char kPageFooterVariable[] = "QUORVEX_PAGE_FOOTER";

// The load (180 s) and the print (120 s) of the page: how long a print may take.
inline constexpr int kHtmlPrinterTimeLimitSeconds = 300;

// Exit statuses: 0 when the page was handed to the printer; anything else is a failure.
enum HtmlPrinterExitStatus : int {
    kHtmlPrinterPrinted = 0,
    kHtmlPrinterFailed = 1,      // an unexpected failure (the browser could not start, ...)
    kHtmlPrinterNoAddress = 2,   // the command line holds no address
    kHtmlPrinterRefused = 3,     // the address is neither a local file nor http/https
    kHtmlPrinterLoadFailed = 4,  // the page could not be loaded (a missing file, no server)
    kHtmlPrinterTimedOut = 5,    // the page did not finish loading, or printing did not finish
    kHtmlPrinterNoPrinter = 6,   // there is no default printer
    kHtmlPrinterPrintFailed = 7, // the printer or the print system refused the job
};

// HtmlPrinter writes what goes wrong on its standard error in lines that begin with its name and
// ": "; a line that begins with this after them warns of something the print itself survived
// (what it could not remove, say).
inline constexpr char kHtmlPrinterWarning[] = "Warning: ";

// The address of a stored file.
inline std::string HtmlPrinterFileAddress(const std::string& path)
{
    return "file://" + path;
}

// The environment entries ("NAME=value") that hand a header and footer to HtmlPrinter.
inline std::vector<std::string> HtmlPrinterPageSetup(const std::string& header, const std::string& footer)
{
    return {std::string(kPageHeaderVariable) + "=" + header, std::string(kPageFooterVariable) + "=" + footer};
}

} // namespace qv::htmlprinter
