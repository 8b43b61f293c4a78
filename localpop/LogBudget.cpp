#include "localpop/LogBudget.h"

#include "localpop/PopProxyLog.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qv::popdepot {

void LogBudget::Refill(Budget& budget, Clock::time_point now)
{
    const std::chrono::duration<double> elapsed = now - budget.refilled;
    budget.lines = std::min<double>(kLines, budget.lines + kLines * elapsed.count() / kRefill.count());
    budget.refilled = now;
}

void LogBudget::ForgetFullBudgets(Clock::time_point now)
{
    for (auto entry = m_peers.begin(); entry != m_peers.end();) {
        Refill(entry->second, now);
        if (entry->second.lines >= kLines && entry->second.leftOut == 0 && !entry->second.loggedOn)
            entry = m_peers.erase(entry);
        else
            ++entry;
    }
}

void LogBudget::Log(std::int64_t peer, int level, std::string text, Clock::time_point now)
{
    std::string count;
    bool write = false;
    {
        std::lock_guard lock(m_lock);
        if (m_peers.size() >= kMaxPeers && !m_peers.contains(peer))
            ForgetFullBudgets(now);
        auto [entry, added] = m_peers.try_emplace(peer);
        Budget& budget = entry->second;
        if (added)
            budget.refilled = now;
        Refill(budget, now);
        write = budget.loggedOn || budget.lines >= 1;
        if (!write) {
            ++budget.leftOut;
        } else {
            budget.lines -= 1;
            if (budget.leftOut > 0 && (budget.loggedOn || !budget.reported || now - budget.lastReport >= kRefill)) {
                count = LeftOutLine(peer, std::exchange(budget.leftOut, 0));
                budget.reported = true;
                budget.lastReport = now;
            }
        }
    }
    if (!count.empty())
        PopProxyLog().Warning(std::move(count));
    if (write)
        PopProxyLog().Log(level, std::move(text));
}

void LogBudget::LoggedOn(std::int64_t peer)
{
    std::lock_guard lock(m_lock);
    if (m_peers.size() >= kMaxPeers && !m_peers.contains(peer))
        ForgetFullBudgets(Clock::now());
    m_peers[peer].loggedOn = true;
}

void LogBudget::ReportAll()
{
    std::vector<std::string> counts;
    {
        std::lock_guard lock(m_lock);
        for (auto& [peer, budget] : m_peers) {
            if (budget.leftOut > 0)
                counts.push_back(LeftOutLine(peer, std::exchange(budget.leftOut, 0)));
        }
    }
    for (std::string& count : counts)
        PopProxyLog().Warning(std::move(count));
}

std::string LogBudget::LeftOutLine(std::int64_t peer, std::uint64_t lines)
{
    const std::string who = peer < 0 ? std::string("of an unknown user") : "of the user ID " + std::to_string(peer);
    return std::to_string(lines) + (lines == 1 ? " line" : " lines") + " of connections " + who +
           " that had not logged on left out of the log here: they came faster than " + std::to_string(kLines) +
           " a minute";
}

} // namespace qv::popdepot
