#pragma once
// The schedule panel's texts in the console's string table.

#include "platform/wintypes.h"

#include <QString>

namespace qv::console {

enum ScheduleString : UINT {
    kStrFiveMinutes = 11,      // "5 Minutes" ... the interval list, in order
    kStrNoDaysSelected = 1232, // "You did not select any days. ..."
    kStrScheduleIntro = 1336,  // the wizard step's text
};

// A text of the console's table, with the schedule panel's own texts registered.
QString ScheduleText(UINT id);

} // namespace qv::console
