#include "console/connection/ConnectionStrings.h"

#include "console/ConsoleStrings.h"
#include "platform/resources/Resources.h"

namespace qv::console {

namespace {

const StringTableEntry kStrings[] = {
    {kStrPasswordErrorCaption, "Dial-Up Password Error"},
    {kStrEnterPassword, "Please enter the password of your dial-up connection."},
    {kStrConfirmPassword, "Please confirm your password by entering it in the box next to the password."},
    {kStrPasswordMismatch, "Your password is different from the confirmation. Please try again."},
    {kStrDunErrorCaption, "Dial-Up Error"},
    {kStrNoProfiles,
     "There are no dial-up connections on your machine. In order to dial with Quorvex, you must create one. "
     "To create one, add a modem (mobile broadband or dial-up) connection in "
     "NetworkManager, for example with your desktop's network settings or with nmcli."},
    {kStrNoProfileChosen,
     "You have not chosen a dial-up connection. Please choose a connection to continue or, if you have a LAN "
     "connection, click on the LAN button."},
};

} // namespace

QString ConnectionText(UINT id)
{
    // Adds the pages' texts to the console's one table ("SetupConsole").
    static const HINSTANCE registered = RegisterStringTable("SetupConsole", kStrings);
    (void)registered;
    return QString::fromStdString(LoadConsoleString(id));
}

} // namespace qv::console
