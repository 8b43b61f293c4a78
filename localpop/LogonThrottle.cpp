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

void LogonThrottle::Finish(Bucket& bucket, bool refused, Clock::time_point now)
{
    bucket.checking = false;
    if (bucket.refusals > 0 && now - bucket.lastRefusal > kForgetAfter)
        bucket.refusals = 0;
    if (refused) {
        ++bucket.refusals;
        bucket.lastRefusal = now;
    }
    bucket.nextCheck = now + Spacing(bucket.refusals);
}

LogonThrottle::Attempt::Attempt(LogonThrottle& throttle, std::string_view user)
    : m_throttle(throttle), m_bucket(std::hash<std::string_view>{}(user) % kBuckets)
{
    std::lock_guard lock(m_throttle.m_lock);
    m_ticket = m_throttle.m_nextTicket++;
    m_throttle.m_buckets[m_bucket].queue.push_back(m_ticket);
}

LogonThrottle::Attempt::~Attempt()
{
    std::lock_guard lock(m_throttle.m_lock);
    Bucket& bucket = m_throttle.m_buckets[m_bucket];
    if (m_stage == Stage::Waiting)
        std::erase(bucket.queue, m_ticket);
    else if (m_stage == Stage::Checking)
        m_throttle.Finish(bucket, false, Clock::now());
}

bool LogonThrottle::Attempt::TakeTurn(Clock::time_point now)
{
    if (m_stage != Stage::Waiting)
        return m_stage == Stage::Checking;
    std::lock_guard lock(m_throttle.m_lock);
    Bucket& bucket = m_throttle.m_buckets[m_bucket];
    if (bucket.checking || bucket.queue.front() != m_ticket || now < bucket.nextCheck)
        return false;
    bucket.queue.pop_front();
    bucket.checking = true;
    m_stage = Stage::Checking;
    return true;
}

void LogonThrottle::Attempt::Checked(bool refused, Clock::time_point now)
{
    if (m_stage != Stage::Checking)
        return;
    std::lock_guard lock(m_throttle.m_lock);
    m_throttle.Finish(m_throttle.m_buckets[m_bucket], refused, now);
    m_stage = Stage::Done;
}

} // namespace qv::popdepot
