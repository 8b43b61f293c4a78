// select() over poll(), on this interface's socket sets.

#include "platform/sock/PosixSocket.h"
#include "platform/sock/SocketTable.h"
#include "platform/sock/WinsockPrivate.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

using qv::sock::Fail;
using qv::sock::SocketFlags;
using qv::sock::SocketTable;
namespace posix = qv::sock::posix;

namespace {

using Clock = std::chrono::steady_clock;

unsigned int Count(const fd_set* set)
{
    return set ? set->fd_count : 0;
}

posix::PollEntry& EntryFor(std::vector<posix::PollEntry>& entries, SOCKET s)
{
    for (posix::PollEntry& e : entries) {
        if (e.fd == s)
            return e;
    }
    entries.push_back({s, false, false, false, false, false, false});
    return entries.back();
}

void Collect(std::vector<posix::PollEntry>& entries, const fd_set* set, bool posix::PollEntry::*want)
{
    for (unsigned int i = 0; i < Count(set); ++i)
        EntryFor(entries, set->fd_array[i]).*want = true;
}

// A non-blocking connect that has ended: success makes the socket writable; failure is kept
// for SO_ERROR and shown in the exception set (or, when the caller watches only for writing,
// as writable, so that it does not wait for ever and learns the error from its next call).
void SettleConnect(posix::PollEntry& e)
{
    SocketFlags flags;
    if (!SocketTable::Instance().Read(e.fd, &flags) || !flags.connectPending)
        return;
    if (!e.writable && !e.readable)
        return;
    int error = 0;
    posix::TakePendingError(e.fd, &error);
    int wsaError = error == 0 ? 0 : qv::sock::WsaErrorFromErrno(error);
    SocketTable::Instance().Update(e.fd, [wsaError](SocketFlags& f) {
        f.connectPending = false;
        f.pendingError = wsaError;
    });
    if (wsaError != 0 && e.wantExcept) {
        e.exceptional = true;
        e.writable = false;
    }
}

int Keep(fd_set* set, const std::vector<posix::PollEntry>& entries, bool posix::PollEntry::*ready)
{
    if (!set)
        return 0;
    fd_set kept;
    FD_ZERO(&kept);
    for (unsigned int i = 0; i < set->fd_count; ++i) {
        for (const posix::PollEntry& e : entries) {
            if (e.fd == set->fd_array[i] && e.*ready)
                FD_SET(e.fd, &kept);
        }
    }
    *set = kept;
    return static_cast<int>(kept.fd_count);
}

int RemainingMs(const timeval* timeout, Clock::time_point deadline)
{
    if (!timeout)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

} // namespace

int select(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout)
{
    if (!qv::sock::WinsockReady())
        return SOCKET_ERROR;
    if (Count(readSet) + Count(writeSet) + Count(exceptSet) == 0)
        return Fail(WSAEINVAL);
    if (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0))
        return Fail(WSAEINVAL);
    std::vector<posix::PollEntry> entries;
    Collect(entries, readSet, &posix::PollEntry::wantRead);
    Collect(entries, writeSet, &posix::PollEntry::wantWrite);
    Collect(entries, exceptSet, &posix::PollEntry::wantExcept);
    std::vector<std::unique_ptr<SocketTable::Call>> calls;
    for (const posix::PollEntry& e : entries) {
        calls.push_back(std::make_unique<SocketTable::Call>(SocketTable::Instance(), e.fd));
        if (!*calls.back())
            return Fail(WSAENOTSOCK);
    }
    auto waitFor = timeout ? std::chrono::seconds(timeout->tv_sec) + std::chrono::microseconds(timeout->tv_usec)
                           : std::chrono::microseconds(0);
    Clock::time_point deadline = Clock::now() + waitFor;
    int rc = 0;
    do {
        rc = posix::Poll(entries, RemainingMs(timeout, deadline));
    } while (rc < 0 && errno == EINTR);
    int error = errno;
    for (const auto& call : calls) {
        if (call->Flags().closing)
            return Fail(WSAEINTR);
    }
    if (rc < 0)
        return Fail(qv::sock::WsaErrorFromErrno(error));
    for (posix::PollEntry& e : entries)
        SettleConnect(e);
    return Keep(readSet, entries, &posix::PollEntry::readable) + Keep(writeSet, entries, &posix::PollEntry::writable)
        + Keep(exceptSet, entries, &posix::PollEntry::exceptional);
}
