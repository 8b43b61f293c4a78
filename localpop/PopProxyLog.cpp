#include "localpop/PopProxyLog.h"

#include "charstring/Utf8.h"

#include <ctime>
#include <system_error>
#include <utility>

namespace qv::popdepot {

void PopLog::Log(int level, std::string text)
{
    if (!m_file.IsLevelEnabled(level))
        return; // neither queued nor counted: it would not be written
    std::unique_lock lock(m_lock);
    if (m_running) {
        const bool keep = level >= 3; // Errors and Warnings
        if (!keep && m_queue.size() >= kMaxQueued) {
            if (m_leftOut++ == 0)
                m_leftOutAt = m_queue.size(); // the count goes where the first of them would have
            return;
        }
        m_queue.push_back({std::time(nullptr), level, std::move(text)});
        const std::uint64_t number = ++m_queued;
        if (keep)
            m_urgent = number;
        const bool wake = keep || m_asleep || m_queue.size() == kMaxQueued / 2;
        m_asleep = false; // woken once
        if (wake)
            m_arrived.notify_one();
        if (keep)
            m_taken.wait(lock, [&] { return m_written >= number || !m_running; });
        return;
    }
    lock.unlock();
    m_file.Log(text.c_str(), level);
}

void PopLog::StartWriter()
{
    std::lock_guard life(m_life);
    if (m_users++ > 0)
        return;
    {
        std::lock_guard lock(m_lock);
        m_running = true;
        m_stopping = false;
    }
    try {
        m_thread = std::thread([this] { WriterMain(); });
    } catch (const std::system_error&) {
        std::lock_guard lock(m_lock);
        m_running = false; // written at once, then
    }
}

void PopLog::StopWriter()
{
    std::lock_guard life(m_life);
    if (m_users == 0 || --m_users > 0)
        return;
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_arrived.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void PopLog::Flush()
{
    std::unique_lock lock(m_lock);
    const std::uint64_t target = m_queued;
    m_taken.wait(lock, [&] { return m_written >= target || !m_running; });
}

void PopLog::WriterMain()
{
    std::vector<CLogFile::TimedLine> batch;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_asleep = m_queue.empty() && !m_stopping;
        m_arrived.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        m_asleep = false;
        if (m_queue.empty())
            break; // stopping, and everything is written
        batch.swap(m_queue);
        // The count of the lines left out stands where they would have: after the lines queued
        // before them, and before an Error or a Warning queued after them.
        const std::uint64_t leftOut = std::exchange(m_leftOut, 0);
        if (leftOut > 0) {
            batch.insert(batch.begin() + static_cast<std::ptrdiff_t>(m_leftOutAt),
                         {std::time(nullptr), 3, LeftOutLine(leftOut)});
        }
        lock.unlock();
        m_file.LogLines(batch);
        lock.lock();
        m_written += batch.size() - (leftOut > 0 ? 1 : 0);
        batch.clear();
        m_taken.notify_all();
        m_arrived.wait_for(lock, kGather, [this] {
            return m_queue.size() >= kMaxQueued / 2 || m_urgent > m_written || m_stopping;
        });
    }
    // Under the same lock as the last look at the queue: no line comes between.
    m_running = false;
    m_taken.notify_all();
}

std::string PopLog::LeftOutLine(std::uint64_t lines)
{
    return std::to_string(lines) + (lines == 1 ? " line" : " lines") +
           " of the local POP3 server's log left out here: they came faster than the log file took them";
}

PopLog& PopProxyLog()
{
    // Never destroyed: a connection thread that outlives a failed shutdown may still log.
    static PopLog* log = new PopLog(kLogSource);
    return *log;
}

std::string CleanForLog(std::string_view text)
{
    return std::string(text.substr(0, qv::utf8::WholeCharactersLength(text, kMaxLoggedText)));
}

std::string ClientLineForLog(const Pop3CommandLine& command)
{
    switch (command.Code()) {
    case Pop3Command::Pass:
        return CleanForLog(command.Word()) + " ********";
    case Pop3Command::Apop:
    case Pop3Command::Unknown: // AUTH and whatever else may carry a credential
        return CleanForLog(command.Word());
    default:
        return CleanForLog(command.Line());
    }
}

} // namespace qv::popdepot
