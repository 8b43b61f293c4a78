#include "console/poptest/PopTestStrings.h"

#include "console/ConsoleStrings.h"
#include "platform/resources/Resources.h"

namespace qv::console {

namespace {

const StringTableEntry kStrings[] = {
    {kStrConnectingInternet, "Connecting to the Internet..."},
    {kStrConnectingServer, "Connecting to E-mail server..."},
    {kStrLoggingOn, "Logging on to E-mail server..."},
    {kStrLoggedOut, "Successfully connected and logged out!"},
    {kStrNoModem, "Cannot connect with the modem"},
    {kStrTestFailureCaption, "Connection Test Failure"},
    {kStrNoInternet, "Cannot connect to the Internet"},
    {kStrServerUnreachable, "Cannot connect to E-mail server: "},
    {kStrServerNotResponding, "E-mail server is not responding."},
    {kStrTestCaption, "Connection Test"},
    {kStrPageSuccess, "The connection test has completed successfully.\nIt is now safe to continue on to the next page."},
    {kStrTabSuccess, "The connection test has completed successfully."},
    {kStrLogonFailed, "E-mail server log on failed.  Please check your E-mail Account and Password information."},
    {kStrPageIntro, "Quorvex will now perform a check to determine if all of the system settings are correct."},
};

} // namespace

std::string LoadPopTestString(UINT id)
{
    static const bool registered = (ConsoleInstance(), RegisterStringTable("SetupConsole", kStrings) != nullptr);
    (void)registered;
    return LoadConsoleString(id);
}

} // namespace qv::console
