// The echo of the log's warnings and errors on standard error while the relay starts.

#include "platform/resources/Resources.h"

#include <atomic>
#include <string>

namespace qv::resources {

namespace {

std::atomic<bool> g_echo{false};

} // namespace

void SetLogEchoToStderr(bool on)
{
    g_echo = on;
}

bool LogEchoToStderr()
{
    return g_echo;
}

void EchoLogLine(const char* source, const char* text)
{
    if (!g_echo)
        return;
    std::string line = "Quorvex: ";
    if (source && *source) {
        line += source;
        line += ": ";
    }
    line += text ? text : "";
    WriteErrorLine(line);
}

} // namespace qv::resources
