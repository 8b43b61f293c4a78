#include "printing/printworker/BrowserPageSetup.h"

#include "mailstore/CEMailHeader.h"
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/printworker/HeaderBlockText.h"
#include "printing/printworker/MessageContext.h"
#include "printing/printworker/PrintWorkerStrings.h"
#include "printing/printworker/TextDecoding.h"

namespace qv::printworker {

std::string EscapePageSetupText(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        // One line: line ends and other control characters become blanks.
        const unsigned char u = static_cast<unsigned char>(c);
        escaped += (u < 0x20 || u == 0x7F) ? ' ' : c;
        if (c == '&')
            escaped += '&';
    }
    return escaped;
}

BrowserPageSetup MakeBrowserPageSetup(const std::string& firstFrom, const std::string& partName, bool shortcut)
{
    BrowserPageSetup setup;
    if (!firstFrom.empty())
        setup.header = LoadPrintWorkerString(kStrFrom) + EscapePageSetupText(firstFrom) + "&b" +
                       LoadPrintWorkerString(kStrPageOfPages);
    setup.footer = (shortcut ? std::string("&u") : EscapePageSetupText(partName)) + "&b&d";
    return setup;
}

BrowserPageSetup CurrentBrowserPageSetup(const std::string& partName, bool shortcut)
{
    std::string firstFrom;
    const MessageContext context = CurrentMessage();
    if (context.header && context.connection) {
        const std::vector<std::u16string> from = ReadAddresses(*context.header, eAddrFrom, context.connection);
        if (!from.empty())
            firstFrom = ToUtf8(from.front());
    }
    return MakeBrowserPageSetup(firstFrom, partName, shortcut);
}

std::vector<std::string> PageSetupEnvironment(const BrowserPageSetup& setup)
{
    return qv::htmlprinter::HtmlPrinterPageSetup(setup.header, setup.footer);
}

} // namespace qv::printworker
