#include "console/ConsoleStrings.h"

#include "platform/resources/Resources.h"

namespace qv::console {

namespace {

const StringTableEntry kStrings[] = {
    {kStrProductName, "Quorvex"},
    {kStrNetscapeMail, "Netscape Mail"},
    {kStrNetscapeCommunicator, "Netscape Communicator"},
    {kStrInternetMail, "Internet Mail"},
    {kStrLocalPopHost, "localhost"},
    {kStrManyNewMessages, "You have %i new messages"},
    {kStrOneNewMessage, "You have 1 new message"},
    {kStrComErrorCaption, "User Interface COM Error"},
    {kStrStatusCaption, "Quorvex Status"},
    {kStrConfigureItem, "&Configure Quorvex"},
    {kStrLastChecked, "E-mail last checked at %s"},
    {kStrGenericTestItem, "&Generic Test"},
    {kStrFaqPage, "https://www.zantor.com/quorvex/faq.html"},
};

} // namespace

HINSTANCE ConsoleInstance()
{
    static HINSTANCE instance = RegisterStringTable("SetupConsole", kStrings);
    return instance;
}

std::string LoadConsoleString(UINT id)
{
    return LoadStringText(ConsoleInstance(), id);
}

} // namespace qv::console
