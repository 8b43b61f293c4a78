#pragma once
// LogonThrottle: what bounds password guessing on the local POP3 server, whose passwords are the
// user's real mail passwords and whose port every local program can reach.
//
// Password checks are spaced out per user name. The first kFreeRefusals refusals of a name cost
// nothing; after them each check of that name waits until the spacing has passed since its last
// check: kFirstDelay after the next refusal, doubled with each further one, up to kLongestDelay.
// Refusals are forgotten kForgetAfter after the last one. The wait comes before the check, for a
// right password and a wrong one alike, and the answer follows the check at once: how long an
// answer takes tells nothing of the password, and however many connections a guesser opens, the
// name's checks come no faster than the spacing allows. Checks of one name wait their turn in the
// order they came; a check whose client has gone leaves the queue without being made.
//
// Names are counted in kBuckets buckets by their hash, so a guesser who makes up names fills no
// memory; names that share a bucket share its spacing.
//
// A connection is closed after kFailuresPerConnection refusals (PopProxySession).
//
// Threads: every connection thread uses it; the buckets are under one lock.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>

namespace qv::popdepot {

class LogonThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeRefusals = 3;
    static constexpr std::chrono::milliseconds kFirstDelay{1000};
    static constexpr std::chrono::milliseconds kLongestDelay{4000};
    static constexpr std::chrono::minutes kForgetAfter{10};
    static constexpr int kFailuresPerConnection = 3;
    static constexpr std::size_t kBuckets = 64;

    explicit LogonThrottle(std::chrono::milliseconds firstDelay = kFirstDelay,
                           std::chrono::milliseconds longestDelay = kLongestDelay);

    // One password check of a user name, from its arrival to its result. Made on the
    // connection's thread, which asks TakeTurn until it answers true, then checks and says so.
    class Attempt {
    public:
        // Joins the queue of the name's checks.
        Attempt(LogonThrottle& throttle, std::string_view user);
        // Leaves the queue; a turn taken and not answered by Checked counts as a check.
        ~Attempt();
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;

        // True when the check may be made now: it is the first of its name's queue and the
        // spacing since the name's last check has passed. The turn is then this attempt's until
        // Checked.
        [[nodiscard]] bool TakeTurn(Clock::time_point now = Clock::now());
        // The check has been made (after TakeTurn answered true); refused: the password was wrong.
        void Checked(bool refused, Clock::time_point now = Clock::now());

    private:
        LogonThrottle& m_throttle;
        std::size_t m_bucket;
        std::uint64_t m_ticket;
        enum class Stage { Waiting, Checking, Done } m_stage = Stage::Waiting;
    };

    // The spacing after this many recent refusals of a name.
    std::chrono::milliseconds Spacing(int refusals) const;

private:
    struct Bucket {
        std::deque<std::uint64_t> queue; // waiting attempts, first come first
        bool checking = false;           // an attempt has its turn
        int refusals = 0;                // since the last pause of kForgetAfter
        Clock::time_point lastRefusal{};
        Clock::time_point nextCheck{};   // no check before
    };

    void Finish(Bucket& bucket, bool refused, Clock::time_point now);

    std::chrono::milliseconds m_firstDelay;
    std::chrono::milliseconds m_longestDelay;
    std::mutex m_lock;
    std::uint64_t m_nextTicket = 1;
    std::array<Bucket, kBuckets> m_buckets;
};

} // namespace qv::popdepot
