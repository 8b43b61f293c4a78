#include "console/ConsoleHost.h"

#include "interfaces/IUtility.h"
#include "platform/resources/Resources.h"

#include <atomic>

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
    qv::resources::WriteErrorLine(std::string(source) + ": " + text);
}

} // namespace qv::console
