#pragma once
// The local POP3 server's log: the shared log under the source name "Pop Proxy", and the forms
// in which what a client sent reaches it. What a client sends is cut before it is logged (its
// control characters are shown, as in every line of the log), and no credential is logged: PASS
// shows its command word and "********", AUTH, APOP and unknown commands only their command word.
//
// Every command of every connection is logged with its reply, so while the server runs its lines
// are not written by the threads that log them: they are queued, each with the time it was
// logged, and one thread of the server writes what has gathered, in order, in as few appends as
// the log's size limit allows (CLogFile::WriteLines). The connections so never wait for the log
// file, nor for each other's lines: the file takes a lock, and at its size limit is rewritten by
// whoever finds it full. Outside a server's run (and before the first, after the last) lines are
// written at once.
//
// The queue has a bound, and nobody waits for room in it. A line of the levels Event and below
// that finds kMaxQueued lines queued is left out, and counted: where the lines left out would
// have stood, one Warning line says how many they were. An Error or a Warning is never left
// out, nor only queued: Log returns once it is in the file (with every line queued before it,
// in their order), so that a reply or an action that follows it cannot go out without it, even
// when the process is killed right after.

#include "localpop/Pop3CommandLine.h"
#include "mailstore/CNamedLogFile.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qv::popdepot {

inline constexpr const char* kLogSource = "Pop Proxy";
// The most of a client's text that one log line shows.
inline constexpr std::size_t kMaxLoggedText = 120;

class PopLog {
public:
    // Lines queued at most (about a megabyte): an Event or Verbose line that finds the queue
    // full is left out and counted.
    static constexpr std::size_t kMaxQueued = 8192;
    // After writing, the writer lets the next lines gather this long before it looks again; it
    // is woken only when the queue is half full, when an Error or a Warning waits to be written,
    // or when a line comes while it sleeps for want of lines. So busy connections wake it about
    // once per pause, not once per line.
    static constexpr std::chrono::milliseconds kGather{5};

    explicit PopLog(const char* source) : m_file(source) {}
    ~PopLog() { StopWriter(); }
    PopLog(const PopLog&) = delete;
    PopLog& operator=(const PopLog&) = delete;

    void Error(std::string text) { Log(4, std::move(text)); }
    void Warning(std::string text) { Log(3, std::move(text)); }
    void Event(std::string text) { Log(2, std::move(text)); }
    void Verbose(std::string text) { Log(1, std::move(text)); }
    void Log(int level, std::string text);

    const std::string& GetPath() const { return m_file.GetPath(); }

    // From StartWriter to the matching StopWriter (calls nest: one writer serves every server of
    // the process), lines are queued and written by the writer's thread. StopWriter writes what
    // is queued before it returns.
    void StartWriter();
    void StopWriter();
    // Waits until every line logged before the call is in the file (or was dropped).
    void Flush();

    // The Warning that says how many lines were left out.
    static std::string LeftOutLine(std::uint64_t lines);

private:
    void WriterMain();

    CNamedLogFile m_file;
    std::mutex m_life; // StartWriter and StopWriter
    int m_users = 0;
    std::thread m_thread;
    std::mutex m_lock; // everything below
    bool m_running = false;
    bool m_stopping = false;
    bool m_asleep = false; // the writer waits for a line to come
    std::vector<CLogFile::TimedLine> m_queue;
    std::uint64_t m_queued = 0;   // lines queued since the start
    std::uint64_t m_written = 0;  // of them, written (or dropped by the file)
    std::uint64_t m_urgent = 0;   // the number (m_queued) of the last Error or Warning queued
    std::uint64_t m_leftOut = 0;  // lines left out since the last count was written
    std::size_t m_leftOutAt = 0;  // where in the queue the first of them would have been
    std::condition_variable m_arrived; // a line came, or the writer is to stop
    std::condition_variable m_taken;   // the writer wrote what it took (Flush, an Error or a Warning)
};

// The module's log (one for the whole library).
PopLog& PopProxyLog();

// text cut to kMaxLoggedText bytes at most, whole UTF-8 characters only. (Its control
// characters are shown by the log writer, as those of every line.)
std::string CleanForLog(std::string_view text);

// The command line as the log shows it (without "Client: ").
std::string ClientLineForLog(const Pop3CommandLine& command);

} // namespace qv::popdepot
