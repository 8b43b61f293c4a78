#include "console/SaveFailure.h"

#include "console/ConsoleHost.h"
#include "console/ConsoleStrings.h"
#include "platform/resources/Resources.h"

namespace qv::console {

void ReportSaveFailure(const std::string& what, const std::string& why)
{
    const std::string line = what + " could not be saved." + (why.empty() ? "" : " " + why);
    LogLine(3, line);
    const std::string text = what + " could not be saved." + (why.empty() ? "" : "\n\n" + why);
    MessageBoxA(nullptr, text.c_str(), LoadConsoleString(kStrProductName).c_str(), MB_OK | MB_ICONWARNING);
}

} // namespace qv::console
