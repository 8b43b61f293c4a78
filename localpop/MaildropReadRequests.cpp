#include "localpop/MaildropReadRequests.h"

#include "platform/sync/Sync.h"

#include <algorithm>

namespace qv::popdepot {

MaildropReadRequests::MaildropReadRequests() : m_wake(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

MaildropReadRequests::~MaildropReadRequests()
{
    if (m_wake)
        CloseHandle(m_wake);
}

bool MaildropReadRequests::ReadNow(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    if (m_closed || !m_wake)
        return false;
    const std::uint64_t request = ++m_latest;
    SetEvent(m_wake);
    return m_answered.wait_for(lock, limit, [&] { return m_closed || m_done >= request; }) && m_done >= request;
}

std::uint64_t MaildropReadRequests::Latest() const
{
    std::lock_guard lock(m_lock);
    return m_latest;
}

void MaildropReadRequests::Answer(std::uint64_t request)
{
    {
        std::lock_guard lock(m_lock);
        m_done = std::max(m_done, request);
    }
    m_answered.notify_all();
}

void MaildropReadRequests::Close()
{
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
    }
    m_answered.notify_all();
}

} // namespace qv::popdepot
