#pragma once
// LogonThrottle: what slows down password guessing on the local POP3 server, whose passwords
// are the user's real mail passwords and whose port every local program can reach.
//
// A refused PASS is answered only after a delay that doubles with each refusal the server has
// seen lately, from every connection together (so that guessing on many connections at once
// gains nothing): kFirstDelay, twice that, four times, ... up to kLongestDelay. Refusals are
// forgotten kForgetAfter after the last one. A log-on that succeeds is never delayed. A
// connection is closed after kFailuresPerConnection refusals (PopProxySession).
//
// Threads: every connection thread calls Failed; the count is under a lock.

#include <chrono>
#include <mutex>

namespace qv::popdepot {

class LogonThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstDelay{1000};
    static constexpr std::chrono::milliseconds kLongestDelay{30000};
    static constexpr std::chrono::minutes kForgetAfter{10};
    static constexpr int kFailuresPerConnection = 3;

    explicit LogonThrottle(std::chrono::milliseconds firstDelay = kFirstDelay);

    // Counts a refused log-on at `now`; answers how long its refusal waits.
    std::chrono::milliseconds Failed(Clock::time_point now = Clock::now());

private:
    std::chrono::milliseconds m_firstDelay;
    std::mutex m_lock;
    int m_recent = 0; // refusals since the last pause of kForgetAfter
    Clock::time_point m_last;
};

} // namespace qv::popdepot
