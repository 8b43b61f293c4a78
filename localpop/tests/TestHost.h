#pragma once
// The host's service object as the local POP3 server uses it, for the tests: user 1, the count
// of ready messages read from the database as the host reads it (CountUnread caches it), and
// the status texts and log lines kept for the test to look at.

#include "interfaces/tests/RecordingUtility.h"

#include <atomic>

namespace qv::test {

class TestHost final : public RecordingUtility {
public:
    // User 1's messages in state 4, counted now and cached.
    void CountUnread() override;
    long GetUnreadCount() override { return m_unread.load(); }
    int CountUnreadCalls() const { return m_countCalls.load(); }

private:
    std::atomic<long> m_unread{0};
    std::atomic<int> m_countCalls{0};
};

} // namespace qv::test
