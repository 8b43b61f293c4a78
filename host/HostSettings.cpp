#include "host/HostSettings.h"

#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

#include <string>

namespace qv::host {

namespace {

constexpr DWORD kDefaultStartupDelay = 30;

} // namespace

bool ReadShowSplashScreen()
{
    DWORD type = REG_NONE;
    std::string bytes;
    if (qv::ReadProductValue("ShowSplashScreen", &type, &bytes) != ERROR_SUCCESS)
        return true;
    return !(type == REG_BINARY && bytes.size() == 1 && bytes[0] == '\0');
}

DWORD ReadStartupDelaySeconds()
{
    DWORD type = REG_NONE;
    std::string bytes;
    if (qv::ReadProductValue("StartupDelay", &type, &bytes) != ERROR_SUCCESS || type != REG_DWORD ||
        bytes.size() != sizeof(DWORD))
        return kDefaultStartupDelay;
    DWORD seconds = 0;
    for (int i = 3; i >= 0; --i)
        seconds = (seconds << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return seconds;
}

} // namespace qv::host
