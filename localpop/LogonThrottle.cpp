#include "localpop/LogonThrottle.h"

#include <algorithm>
#include <functional>
#include <string>

namespace qv::popdepot {

LogonThrottle::LogonThrottle(std::chrono::milliseconds firstDelay, std::chrono::milliseconds longestDelay)
    : m_firstDelay(firstDelay), m_longestDelay(std::max(firstDelay, longestDelay))
{
}

std::chrono::milliseconds LogonThrottle::Spacing(int refusals) const
{
    if (refusals < kFreeRefusals)
        return std::chrono::milliseconds(0);
    // Doubled for each refusal beyond the free ones; the shift stops long before it could
    // overflow.
    return std::min<std::chrono::milliseconds>(m_firstDelay * (1LL << std::min(refusals - kFreeRefusals, 20)), m_longestDelay);
}

namespace {

// Refusals are forgotten after a quiet kForgetAfter; a refusal counts one more.
void CountRefusal(int& refusals, LogonThrottle::Clock::time_point& lastRefusal, bool refused,
                  LogonThrottle::Clock::time_point now)
{
    if (refusals > 0 && now - lastRefusal > LogonThrottle::kForgetAfter)
        refusals = 0;
    if (refused) {
        ++refusals;
        lastRefusal = now;
    }
}

} // namespace

void LogonThrottle::WaitForChange(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    const std::uint64_t seen = m_changes;
    m_changed.wait_for(lock, limit, [&] { return m_changes != seen; });
}

void LogonThrottle::Finish(Bucket& bucket, Peer peer, bool refused, Clock::time_point now)
{
    ++m_changes;
    m_changed.notify_all();
    bucket.checking = false;
    CountRefusal(bucket.refusals, bucket.lastRefusal, refused, now);
    // A peer that gave the right password has shown it is no guesser.
    if (auto record = bucket.peers.find(peer); record != bucket.peers.end()) {
        if (refused)
            CountRefusal(record->second.refusals, record->second.lastRefusal, refused, now);
        else
            record->second.refusals = 0;
    }
    bucket.nextCheck = now + Spacing(bucket.refusals);
}

std::uint64_t LogonThrottle::NextInTurn(const Bucket& bucket, Clock::time_point now)
{
    const Waiting* next = nullptr;
    std::pair<bool, Clock::time_point> nextRank{};
    for (const Waiting& waiting : bucket.queue) {
        auto record = bucket.peers.find(waiting.peer);
        // (refused lately, last turn): the smaller goes first; a peer never seen has neither.
        const std::pair<bool, Clock::time_point> rank =
            record == bucket.peers.end()
                ? std::pair{false, Clock::time_point::min()}
                : std::pair{record->second.refusals > 0 && now - record->second.lastRefusal <= kForgetAfter,
                            record->second.lastTurn};
        // The first of each peer is the one to compare; a tie goes to the one that came first.
        if (!next || rank < nextRank) {
            next = &waiting;
            nextRank = rank;
        }
    }
    return next->ticket;
}

void LogonThrottle::NoteTurn(Bucket& bucket, Peer peer, Clock::time_point now)
{
    bucket.peers[peer].lastTurn = now;
    if (bucket.peers.size() > kRememberedPeers) {
        auto oldest = std::min_element(bucket.peers.begin(), bucket.peers.end(), [](const auto& a, const auto& b) {
            return a.second.lastTurn < b.second.lastTurn;
        });
        bucket.peers.erase(oldest);
    }
}

LogonThrottle::Attempt::Attempt(LogonThrottle& throttle, std::string_view user, Peer peer)
    : m_throttle(throttle), m_bucket(std::hash<std::string_view>{}(user) % kBuckets), m_peer(peer)
{
    std::lock_guard lock(m_throttle.m_lock);
    m_ticket = m_throttle.m_nextTicket++;
    m_throttle.m_buckets[m_bucket].queue.push_back({m_ticket, m_peer});
}

LogonThrottle::Attempt::~Attempt()
{
    std::lock_guard lock(m_throttle.m_lock);
    Bucket& bucket = m_throttle.m_buckets[m_bucket];
    if (m_stage == Stage::Waiting) {
        std::erase_if(bucket.queue, [this](const Waiting& waiting) { return waiting.ticket == m_ticket; });
        ++m_throttle.m_changes;
        m_throttle.m_changed.notify_all();
    }
    else if (m_stage == Stage::Checking)
        m_throttle.Finish(bucket, m_peer, false, Clock::now());
}

bool LogonThrottle::Attempt::TakeTurn(Clock::time_point now)
{
    if (m_stage != Stage::Waiting)
        return m_stage == Stage::Checking;
    std::lock_guard lock(m_throttle.m_lock);
    Bucket& bucket = m_throttle.m_buckets[m_bucket];
    if (bucket.checking || now < bucket.nextCheck || NextInTurn(bucket, now) != m_ticket)
        return false;
    std::erase_if(bucket.queue, [this](const Waiting& waiting) { return waiting.ticket == m_ticket; });
    NoteTurn(bucket, m_peer, now);
    bucket.checking = true;
    m_stage = Stage::Checking;
    return true;
}

void LogonThrottle::Attempt::Checked(bool refused, Clock::time_point now)
{
    if (m_stage != Stage::Checking)
        return;
    std::lock_guard lock(m_throttle.m_lock);
    m_throttle.Finish(m_throttle.m_buckets[m_bucket], m_peer, refused, now);
    m_stage = Stage::Done;
}

} // namespace qv::popdepot
