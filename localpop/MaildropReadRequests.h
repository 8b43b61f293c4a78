#pragma once
// MaildropReadRequests: asks the maildrop cache to read the ready messages now, and waits until
// a reading that began after the request has offered them. The host asks at the end of a mail
// check, so that a mail program that connects once the check has ended finds what it stored
// (without the request, the cache sees the new messages at its next pass, up to 5 s later).
//
// The server owns it and it outlives every cache of the server's run, so a caller may wait on it
// while the cache comes and goes. Requests are numbered: the cache thread takes the number of
// the latest request before it reads and, once the reading has put the messages in place,
// answers every request up to that number. A request made while a reading runs is answered by
// the next one, which the wake event starts at once.

#include "platform/wintypes.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qv::popdepot {

class MaildropReadRequests {
public:
    MaildropReadRequests();
    ~MaildropReadRequests();
    MaildropReadRequests(const MaildropReadRequests&) = delete;
    MaildropReadRequests& operator=(const MaildropReadRequests&) = delete;

    // For a caller: asks for a reading and waits up to limit for its answer. True once a reading
    // that began after the request has put the ready messages in place; false when the wait
    // ended first or the server no longer reads (Close).
    bool ReadNow(std::chrono::milliseconds limit);

    // For the cache thread: the auto-reset event set by each request (null when it could not be
    // made: the cache then reads at its own pace only).
    HANDLE WakeEvent() const { return m_wake; }
    // The number of the latest request; 0 before the first.
    std::uint64_t Latest() const;
    // A reading that began when Latest() was request has put the messages in place.
    void Answer(std::uint64_t request);
    // The server reads no more (its cache is gone): waiting callers return false now, and so does
    // every later request.
    void Close();

private:
    HANDLE m_wake = nullptr;
    mutable std::mutex m_lock;
    std::condition_variable m_answered;
    std::uint64_t m_latest = 0;
    std::uint64_t m_done = 0;
    bool m_closed = false;
};

} // namespace qv::popdepot
