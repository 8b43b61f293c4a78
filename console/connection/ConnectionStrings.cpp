#include "console/connection/ConnectionStrings.h"

#include "console/ConsoleStrings.h"
#include "platform/resources/Resources.h"

namespace qv::console {

namespace {

const StringTableEntry kStrings[] = {
    {kStrPasswordErrorCaption, "Dial-Up Networking Password Error"},
    {kStrEnterPassword, "Please enter your Dial-Up Networking password."},
    {kStrConfirmPassword, "Please confirm your password by entering it in the box next to the password."},
    {kStrPasswordMismatch, "Your password is different from the confirmation. Please try again."},
    {kStrDunErrorCaption, "Dial-Up Networking Error"},
    {kStrNoProfiles,
     "There are no dial-up networking connection profiles on your machine. In order to use DUN with Quorvex, "
     "you must create a profile. To create one, add a modem (mobile broadband or dial-up) connection in "
     "NetworkManager, for example with your desktop's network settings or with nmcli."},
    {kStrNoProfileChosen,
     "You have not chosen a dial-up networking connection profile. Please choose a profile to continue or, if "
     "you have a LAN connection, click on the LAN button."},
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
