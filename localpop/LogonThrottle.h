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
// name's checks come no faster than the spacing allows. A check whose client has gone leaves the
// queue without being made.
//
// Whose turn it is: each check comes from a peer, the user that owns the client's end of the
// connection (every client on this machine has one, and no program can pass for another user's).
// A peer none of whose recent checks was refused goes before the peers with refusals; among
// those alike, the one whose last turn lies furthest back; each peer's own checks go in the
// order they came. So guessers, however many connections they open, take only their own peer's
// turns: the mail program, run by another user, waits for no more than the spacing. (A guesser
// running as the mail program's own user reads that user's files, the password among them, and
// needs no guess.) A peer's refusals are forgotten as the name's are, and at once when it gives
// the right password.
//
// Names are counted in kBuckets buckets by their hash, so a guesser who makes up names fills no
// memory; names that share a bucket share its spacing.
//
// A connection is closed after kFailuresPerConnection refusals (PopProxySession).
//
// Threads: every connection thread uses it; the buckets are under one lock.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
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
    // Who a check comes from: a user ID, or kUnknownPeer when it could not be told (all such
    // checks are one peer's).
    using Peer = std::int64_t;
    static constexpr Peer kUnknownPeer = -1;
    // The peers whose last turn a bucket remembers (the oldest are forgotten first).
    static constexpr std::size_t kRememberedPeers = 64;

    explicit LogonThrottle(std::chrono::milliseconds firstDelay = kFirstDelay,
                           std::chrono::milliseconds longestDelay = kLongestDelay);

    // One password check of a user name, from its arrival to its result. Made on the
    // connection's thread, which asks TakeTurn until it answers true, then checks and says so.
    class Attempt {
    public:
        // Joins the queue of the name's checks.
        Attempt(LogonThrottle& throttle, std::string_view user, Peer peer = kUnknownPeer);
        // Leaves the queue; a turn taken and not answered by Checked counts as a check.
        ~Attempt();
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;

        // True when the check may be made now: it is the next of its name's queue (above) and
        // the spacing since the name's last check has passed. The turn is then this attempt's
        // until Checked.
        [[nodiscard]] bool TakeTurn(Clock::time_point now = Clock::now());
        // The check has been made (after TakeTurn answered true); refused: the password was wrong.
        void Checked(bool refused, Clock::time_point now = Clock::now());

    private:
        LogonThrottle& m_throttle;
        std::size_t m_bucket;
        std::uint64_t m_ticket;
        Peer m_peer;
        enum class Stage { Waiting, Checking, Done } m_stage = Stage::Waiting;
    };

    // The spacing after this many recent refusals of a name.
    std::chrono::milliseconds Spacing(int refusals) const;
    // Waits until a turn may have come free (a check was made or an attempt left the queue), at
    // most limit: the next attempt takes its turn at once instead of at its next look.
    void WaitForChange(std::chrono::milliseconds limit);

private:
    struct Waiting {
        std::uint64_t ticket;
        Peer peer;
    };
    struct PeerRecord {
        Clock::time_point lastTurn{};
        int refusals = 0; // since the last pause of kForgetAfter
        Clock::time_point lastRefusal{};
    };
    struct Bucket {
        std::deque<Waiting> queue;       // waiting attempts, in the order they came
        std::map<Peer, PeerRecord> peers; // that had a turn lately
        bool checking = false;           // an attempt has its turn
        int refusals = 0;                // since the last pause of kForgetAfter
        Clock::time_point lastRefusal{};
        Clock::time_point nextCheck{};   // no check before
    };

    void Finish(Bucket& bucket, Peer peer, bool refused, Clock::time_point now);
    // The ticket of the attempt whose turn comes next; the queue must not be empty.
    static std::uint64_t NextInTurn(const Bucket& bucket, Clock::time_point now);
    static void NoteTurn(Bucket& bucket, Peer peer, Clock::time_point now);

    std::chrono::milliseconds m_firstDelay;
    std::chrono::milliseconds m_longestDelay;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::uint64_t m_changes = 0;
    std::uint64_t m_nextTicket = 1;
    std::array<Bucket, kBuckets> m_buckets;
};

} // namespace qv::popdepot
