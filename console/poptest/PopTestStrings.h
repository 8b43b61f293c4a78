#pragma once
// The connection test's texts in the console's string table.

#include "platform/wintypes.h"

#include <string>

namespace qv::console {

enum PopTestString : UINT {
    kStrConnectingInternet = 1049,
    kStrConnectingServer = 1050,
    kStrLoggingOn = 1051,
    kStrLoggedOut = 1052,
    kStrNoModem = 1280,
    kStrTestFailureCaption = 1281,
    kStrNoInternet = 1282,
    kStrServerUnreachable = 1283,
    kStrServerNotResponding = 1285,
    kStrTestCaption = 1307,
    kStrPageSuccess = 1308,
    kStrTabSuccess = 1309,
    kStrLogonFailed = 1310,
    kStrPageIntro = 1330,
};

// String id of the console's table (the test's texts are added to it on first use).
std::string LoadPopTestString(UINT id);

} // namespace qv::console
