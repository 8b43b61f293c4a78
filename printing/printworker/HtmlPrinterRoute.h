#pragma once
// HTML parts and Internet shortcuts go to HtmlPrinter, the HTML printing program
// (printing/htmlprinter/HtmlPrinterLaunch.h): a stored HTML part as "file://" and its path, only
// when the file lies in the Body folder (the page may load the files beside it, its own
// pictures, and nothing from the network),
// a shortcut as its own http or https page. Scripts are off for both. The page setup (sender,
// page numbers, part name, date) is handed over in HtmlPrinter's environment, and for a stored
// part the names of its message's files, the only files of the Body folder the page may load,
// on HtmlPrinter's standard input. HtmlPrinter is waited for as long as its time limit and half a
// minute more; a failure is logged with HtmlPrinter's own words, and so is what it warns of. When
// the wait ends first (the time is up, or the print is cancelled), HtmlPrinter is ended with
// every process of the print, and a print given up counts as failed.

#include "printing/printworker/PartOutcome.h"
#include "printing/printworker/PrintPart.h"
#include "printing/printworker/PrintProgram.h"

namespace qv::printworker {

// Where HtmlPrinter lies: beside the running (host) program, else beside this module, else in
// the installation folder. Empty when it is in none of them.
std::string FindHtmlPrinter();

// Prints the part through HtmlPrinter and waits for it (PrintProgram.h), at most 330 seconds.
PartOutcome PrintThroughBrowser(const PrintPart& part, bool shortcut);

// What became of the part, from how HtmlPrinter (program) ended.
PartOutcome HtmlPrinterOutcome(const ProgramResult& result, const std::string& program, const PrintPart& part);

// What HtmlPrinter's exit status says, in words.
std::string HtmlPrinterExitText(int status);

} // namespace qv::printworker
