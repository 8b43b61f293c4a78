#include "printing/printworker/PrintWorkerModule.h"

#include <algorithm>
#include <atomic>

namespace qv::printworker {

namespace {

std::atomic<bool> g_running{true};
std::atomic<IUtility*> g_utility{nullptr};
std::atomic<long> g_locks{0};

} // namespace

bool IsRunning()
{
    return g_running.load(std::memory_order_relaxed);
}

void SetRunning(bool running)
{
    g_running.store(running, std::memory_order_relaxed);
}

void SetUtility(IUtility* utility)
{
    g_utility.store(utility);
}

IUtility* GetUtility()
{
    return g_utility.load();
}

void Log(int level, const std::string& text)
{
    IUtility* utility = GetUtility();
    if (utility && !text.empty())
        utility->Log(level, kLogSource, text.c_str());
}

void SetStatus(const std::string& text)
{
    if (IUtility* utility = GetUtility())
        utility->SetStatus(text.c_str());
}

std::string CleanForLog(std::string_view text, std::size_t maxBytes)
{
    std::size_t cut = std::min(maxBytes, text.size());
    // Never end inside a UTF-8 sequence.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string clean;
    for (char c : text.substr(0, cut)) {
        const unsigned char u = static_cast<unsigned char>(c);
        clean += (u < 0x20 || u == 0x7F) ? ' ' : c;
    }
    if (cut < text.size())
        clean += "...";
    return clean;
}

void LockModule()
{
    ++g_locks;
}

void UnlockModule()
{
    --g_locks;
}

long ModuleLockCount()
{
    return g_locks.load();
}

} // namespace qv::printworker
