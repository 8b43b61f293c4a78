#include "parser/DriverHost.h"

#include "interfaces/IUtility.h"
#include "parser/ParserLog.h"
#include "platform/resources/Resources.h"

#include <atomic>
#include <mutex>

namespace qv::mime {

namespace {

std::atomic<IUtility*> g_host{nullptr};

const StringTableEntry kStrings[] = {
    {kStringParsing, "Parsing message %u of %u."},
    {kStringCombining, "Combining partial messages..."},
};

void LogFromParser(int level, const char* text)
{
    DriverLog(level, text);
}

} // namespace

void SetDriverHost(IUtility* host)
{
    g_host.store(host);
    SetParserLogSink(host ? &LogFromParser : nullptr);
}

IUtility* DriverHost()
{
    return g_host.load();
}

void DriverLog(int level, const char* text)
{
    IUtility* host = g_host.load();
    if (host && text && *text)
        host->Log(level, kLogSource, text);
}

void DriverLog(int level, const std::string& text)
{
    DriverLog(level, text.c_str());
}

void DriverStatus(const std::string& text)
{
    IUtility* host = g_host.load();
    if (host && !text.empty())
        host->SetStatus(text.c_str());
}

std::string DriverString(UINT id)
{
    static HINSTANCE module = RegisterStringTable("MimeReader", kStrings);
    return LoadStringText(module, id);
}

} // namespace qv::mime
