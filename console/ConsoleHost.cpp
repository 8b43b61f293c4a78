#include "console/ConsoleHost.h"

#include "interfaces/IUtility.h"

#include <atomic>
#include <cstdio>

namespace qv::console {

namespace {

std::atomic<IUtility*> g_host{nullptr};

} // namespace

IUtility* Host()
{
    return g_host.load();
}

void SetHost(IUtility* host)
{
    g_host.store(host);
}

void LogLine(int level, const std::string& text, const char* source)
{
    if (IUtility* host = Host()) {
        host->Log(level, source, text.c_str());
        return;
    }
    std::fprintf(stderr, "%s: %s\n", source, text.c_str());
}

} // namespace qv::console
