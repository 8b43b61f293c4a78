#include "popfetch/PopFetcherModule.h"

#include "mailstore/CNamedLogFile.h"

namespace qv::pop {

namespace {

std::atomic<IUtility*> g_host{nullptr};

} // namespace

std::atomic<bool>& CancelFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

void SetHost(IUtility* host)
{
    g_host.store(host);
}

IUtility* Host()
{
    return g_host.load();
}

CNamedLogFile& ModuleLog()
{
    static CNamedLogFile log("PopFetcher");
    return log;
}

} // namespace qv::pop
