#pragma once
// The page header and footer of an HTML print: the sender and the page numbers at the top, the
// part's name (or, for an Internet shortcut, the page's address) and the date at the foot. They
// are handed to HtmlPrinter in its own environment (printing/htmlprinter/HtmlPrinterLaunch.h),
// so no other program's page setup changes.

#include <string>
#include <vector>

namespace qv::printworker {

struct BrowserPageSetup {
    std::string header; // "From: <sender>&bPage &p of &P", or "" when the message has no From address
    std::string footer; // "<part name>&b&d", or "&u&b&d" for an Internet shortcut
};

// firstFrom: the first From address as the header block shows it (UTF-8), "" for none.
BrowserPageSetup MakeBrowserPageSetup(const std::string& firstFrom, const std::string& partName, bool shortcut);

// The page setup of the current message (MessageContext.h).
BrowserPageSetup CurrentBrowserPageSetup(const std::string& partName, bool shortcut);

// Text from mail inside a page-setup line: every "&" doubled, so that no code is read from it,
// and control characters made blanks, so that it stays one line.
std::string EscapePageSetupText(const std::string& text);

// The environment entries that hand the page setup to HtmlPrinter.
std::vector<std::string> PageSetupEnvironment(const BrowserPageSetup& setup);

} // namespace qv::printworker
