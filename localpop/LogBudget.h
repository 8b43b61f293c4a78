#pragma once
// LogBudget: the lines of the log that the connections of one peer (the user that owns the
// client's end of a connection; PopClientSocket::PeerOf) may write before they have logged on.
//
// Every program on this machine can open connections to the server, and each connection logs a
// few lines before its log-on: that it came, and each command with its reply. However few lines
// one connection may write (PopProxySession closes it after a few invalid commands), connections
// opened again and again would push the user's history out of the log. So the lines that a
// peer's connections write before their log-on come out of its budget: kLines lines, refilled at
// kLines per kRefill. A line beyond the budget is left out and counted; the count goes into the
// log as a Warning (LeftOutLine) before the next line of the peer that is written (at most once
// per kRefill), and for every peer when the server stops (ReportAll). Errors and Warnings never
// come out of a budget and are never left out: what bounds them is their own (the spacing of
// password checks, the places for connections). A peer that has logged on once has no budget
// from then on: it knows the password, and logged on it writes what it likes anyway. So the
// user's mail program (a few lines before each log-on) meets the budget only before its first.
//
// Threads: the connection threads and the server thread; everything under one lock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace qv::popdepot {

class LogBudget {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kLines = 60;
    static constexpr std::chrono::seconds kRefill{60};
    // Peers remembered at most; a peer whose budget is full and who has nothing to report is
    // the same as one never seen, and is forgotten first.
    static constexpr std::size_t kMaxPeers = 1024;

    // Writes the line (a level and a text, as PopLog::Log) of a connection of peer that has not
    // logged on, if the peer's budget allows it.
    void Log(std::int64_t peer, int level, std::string text, Clock::time_point now = Clock::now());
    // A connection of peer has logged on: the peer's lines are no longer counted.
    void LoggedOn(std::int64_t peer);
    // Writes the count of every peer whose lines were left out and not reported yet.
    void ReportAll();

    // The Warning that counts lines left out.
    static std::string LeftOutLine(std::int64_t peer, std::uint64_t lines);

private:
    struct Budget {
        bool loggedOn = false; // no budget
        double lines = kLines;
        Clock::time_point refilled;
        std::uint64_t leftOut = 0;
        bool reported = false; // a count was reported at lastReport
        Clock::time_point lastReport;
    };

    static void Refill(Budget& budget, Clock::time_point now);
    void ForgetFullBudgets(Clock::time_point now);

    std::mutex m_lock;
    std::map<std::int64_t, Budget> m_peers;
};

} // namespace qv::popdepot
