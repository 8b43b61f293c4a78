#include "parser/ParserLog.h"

#include <atomic>

namespace {

std::atomic<ParserLogSink> g_sink{nullptr};

} // namespace

void SetParserLogSink(ParserLogSink sink)
{
    g_sink = sink;
}

void ParserLog(int level, const char* text)
{
    ParserLogSink sink = g_sink;
    if (sink && text && *text)
        sink(level, text);
}
