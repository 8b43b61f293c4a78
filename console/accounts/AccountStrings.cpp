#include "console/accounts/AccountStrings.h"

#include "console/ConsoleStrings.h"
#include "platform/resources/Resources.h"

#include <cstdio>
#include <vector>

namespace qv::console {

namespace {

const StringTableEntry kStrings[] = {
    {kStrWizardMessageCaption, "Quorvex Setup"},
    {kStrConfirmDeleteCaption, "Confirm Delete"},
    {kStrAccountsPageIntro,
     "If more than one E-mail account is shown, choose the one(s) you want to use\nwith Quorvex."},
    {kStrConfirmDeleteServer, "Are you sure you want to delete this server?"},
    {kStrEnterPasswords, "Please edit each account, entering in the corresponding password.  %s does not read your "
                         "passwords from your e-mail applications' settings."},
};

} // namespace

std::string LoadAccountString(UINT id)
{
    static const bool registered = (ConsoleInstance(), RegisterStringTable("SetupConsole", kStrings) != nullptr);
    (void)registered;
    return LoadConsoleString(id);
}

std::string FormatAccountText(const char* format, const std::string& a, const std::string& b, const std::string& c)
{
    const int length = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str(), c.c_str());
    if (length <= 0)
        return format;
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str(), c.c_str());
    return text.data();
}

} // namespace qv::console
