#include "console/schedule/ScheduleStrings.h"

#include "console/ConsoleStrings.h"
#include "platform/resources/Resources.h"

namespace qv::console {

namespace {

const StringTableEntry kStrings[] = {
    {11, "5 Minutes"},
    {12, "15 Minutes"},
    {13, "30 Minutes"},
    {14, "1 Hour"},
    {15, "2 Hours"},
    {16, "4 Hours"},
    {17, "8 Hours"},
    {kStrNoDaysSelected,
     "You did not select any days.  Select \"On Request\" if you do not want any days selected."},
    {kStrScheduleIntro,
     "Quorvex is set to retrieve messages once each day.  You can change this setting using the selections below."},
};

} // namespace

QString ScheduleText(UINT id)
{
    // Adds the panel's texts to the console's one table ("SetupConsole").
    static const HINSTANCE registered = RegisterStringTable("SetupConsole", kStrings);
    (void)registered;
    return QString::fromStdString(LoadConsoleString(id));
}

} // namespace qv::console
