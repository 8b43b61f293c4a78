// The echo of the log's warnings and errors on standard error while the relay starts.

#include "platform/resources/Resources.h"

#include <atomic>
#include <cstdio>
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
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace qv::resources
