#include "popfetch/PopFetcherStrings.h"

#include "popfetch/ResourceString.h"

#include <mutex>

namespace qv::pop {

namespace {

const StringTableEntry kStrings[] = {
    {kStringLoggingOn, "Logging onto POP3 server"},
    {kStringCancelling, "Cancelling..."},
    {kStringGetting, "Getting message %u of %u."},
    {kStringLoggingOff, "Logging off."},
};

} // namespace

void RegisterPopFetcherStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { ResourceString::RegisterOwnStringTable(kStrings); });
}

} // namespace qv::pop
