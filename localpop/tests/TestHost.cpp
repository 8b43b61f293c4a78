#include "localpop/tests/TestHost.h"

#include "mailstore/CMsg.h"

namespace qv::test {

void TestHost::CountUnread()
{
    CMsg counter;
    m_unread.store(counter.DBGetMsgCount(1, eStateProcessed, nullptr));
    ++m_countCalls;
}

HRESULT TestHost::SetStatus(const char* text)
{
    std::lock_guard lock(m_lock);
    m_status.emplace_back(text ? text : "");
    return S_OK;
}

HRESULT TestHost::Log(int level, const char* source, const char* text)
{
    std::lock_guard lock(m_lock);
    m_log.push_back(std::to_string(level) + " " + (source ? source : "") + ": " + (text ? text : ""));
    return S_OK;
}

std::vector<std::string> TestHost::StatusTexts() const
{
    std::lock_guard lock(m_lock);
    return m_status;
}

std::vector<std::string> TestHost::LogLines() const
{
    std::lock_guard lock(m_lock);
    return m_log;
}

} // namespace qv::test
