#include "localpop/LogonThrottle.h"

#include <algorithm>

namespace qv::popdepot {

LogonThrottle::LogonThrottle(std::chrono::milliseconds firstDelay)
    : m_firstDelay(firstDelay)
{
}

std::chrono::milliseconds LogonThrottle::Failed(Clock::time_point now)
{
    std::lock_guard lock(m_lock);
    if (m_recent > 0 && now - m_last > kForgetAfter)
        m_recent = 0;
    m_last = now;
    ++m_recent;
    // Doubled for each earlier refusal; the shift stops long before it could overflow.
    std::chrono::milliseconds delay = m_firstDelay * (1LL << std::min(m_recent - 1, 20));
    return std::min(delay, std::max(kLongestDelay, m_firstDelay));
}

} // namespace qv::popdepot
