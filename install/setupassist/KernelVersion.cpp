#include "install/setupassist/KernelVersion.h"

#include <climits>

#include <sys/utsname.h>

namespace qv::setup {
namespace {

// Reads the decimal number at pos (digits only, kept below LONG_MAX); false when none is there.
bool ReadNumber(std::string_view text, std::size_t* pos, long* value)
{
    std::size_t start = *pos;
    long number = 0;
    while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
        if (number < LONG_MAX / 10)
            number = number * 10 + (text[*pos] - '0');
        ++*pos;
    }
    *value = number;
    return *pos > start;
}

} // namespace

bool ParseKernelRelease(std::string_view release, KernelVersion* version)
{
    KernelVersion parsed;
    long* fields[] = {&parsed.major, &parsed.minor, &parsed.build};
    std::size_t pos = 0;
    if (!ReadNumber(release, &pos, fields[0]))
        return false;
    for (int i = 1; i < 3; ++i) {
        std::size_t at = pos + 1;
        if (pos >= release.size() || release[pos] != '.' || !ReadNumber(release, &at, fields[i]))
            break;
        pos = at;
    }
    *version = parsed;
    return true;
}

bool RunningKernelVersion(KernelVersion* version)
{
    utsname names{};
    return uname(&names) == 0 && ParseKernelRelease(names.release, version);
}

} // namespace qv::setup
