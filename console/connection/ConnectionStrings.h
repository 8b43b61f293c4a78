#pragma once
// The connection pages' texts in the console's string table.

#include "platform/wintypes.h"

#include <QString>

namespace qv::console {

enum ConnectionString : UINT {
    kStrPasswordErrorCaption = 1294, // "Dial-Up Networking Password Error"
    kStrEnterPassword = 1295,
    kStrConfirmPassword = 1296,
    kStrPasswordMismatch = 1297,
    kStrDunErrorCaption = 1304,      // "Dial-Up Networking Error"
    kStrNoProfiles = 1305,
    kStrNoProfileChosen = 1306,
};

// A text of the console's table, with the pages' own texts registered.
QString ConnectionText(UINT id);

} // namespace qv::console
