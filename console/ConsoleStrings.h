#pragma once
// The console's own texts: the string table of the module "SetupConsole". Every page of the
// console adds its texts to the one table in ConsoleStrings.cpp.

#include "platform/wintypes.h"

#include <string>

namespace qv::console {

enum ConsoleString : UINT {
    kStrProductName = 102,         // "Quorvex": tray tip, captions
    kStrNetscapeMail = 103,        // "Netscape Mail": the Navigator 3 adapter's name
    kStrNetscapeCommunicator = 104, // "Netscape Communicator": both Communicator adapters' name
    kStrInternetMail = 105,        // "Internet Mail": the Internet Mail and News adapter's name
    kStrLocalPopHost = 106,        // "localhost": the local POP host name of the mail adapters
    kStrManyNewMessages = 139,     // "You have %i new messages"
    kStrOneNewMessage = 142,       // "You have 1 new message"
    kStrComErrorCaption = 1267,    // "User Interface COM Error"
    kStrStatusCaption = 1312,      // "Quorvex Status"
    kStrConfigureItem = 1340,      // "&Configure Quorvex"
    kStrLastChecked = 1355,        // "E-mail last checked at %s"
    kStrGenericTestItem = 1358,    // "&Generic Test"
    kStrFaqPage = 1359,            // the FAQ page's address
};

// The module's handle: its string table (registered on first use), and the owner of its wave
// resources.
HINSTANCE ConsoleInstance();

// String id of the console's table; "" when there is none.
std::string LoadConsoleString(UINT id);

} // namespace qv::console
