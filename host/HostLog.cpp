#include "host/HostLog.h"

#include "interfaces/IUtility.h"
#include "platform/resources/Resources.h"

#include <cstdio>
#include <vector>

namespace qv::host {

void HostLogText(IUtility* utility, int level, const std::string& text)
{
    if (utility)
        utility->Log(level, kLogSource, text.c_str());
    else
        qv::resources::WriteErrorLine(std::string(kLogSource) + ": " + text);
}

void HostLogV(IUtility* utility, int level, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, args);
    HostLogText(utility, level, text.data());
}

void HostLog(IUtility* utility, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HostLogV(utility, level, format, args);
    va_end(args);
}

} // namespace qv::host
