#include "localpop/PopClientSocket.h"

#include "platform/sock/PeerUser.h"
#include "platform/sync/Sync.h"

namespace qv::popdepot {

PopClientSocket::PopClientSocket(std::chrono::milliseconds idleTimeout)
    : m_idleTimeout(idleTimeout), m_idleSince(Clock::now().time_since_epoch().count())
{
    ResetDeadline();
}

void PopClientSocket::SetIdleTimeout(std::chrono::milliseconds idleTimeout)
{
    m_idleTimeout = idleTimeout;
    m_socket.SetTimeout(static_cast<DWORD>(m_idleTimeout.count()));
}

void PopClientSocket::SetBusy(bool busy)
{
    if (!busy)
        m_idleSince.store(Clock::now().time_since_epoch().count());
    m_busy.store(busy);
}

bool PopClientSocket::ClientGone(DWORD waitMs)
{
    // What the client sent meanwhile stays for the commands that follow, up to what one read
    // takes: beyond that its close is seen when the session reads on.
    if (m_buffer.size() >= kReceiveChunk) {
        Sleep(waitMs);
        return m_socket.Cancelled();
    }
    int ready = WaitReadable(waitMs);
    if (ready <= 0)
        return ready < 0;
    char chunk[kReceiveChunk];
    int n = m_socket.Receive(chunk, sizeof chunk);
    if (n <= 0)
        return true;
    Append(std::string_view(chunk, static_cast<std::size_t>(n)));
    return false;
}

std::int64_t PopClientSocket::PeerOf(SOCKET handle)
{
    std::uint32_t uid = 0;
    return qv::sock::LoopbackPeerUser(handle, &uid) ? std::int64_t{uid} : kUnknownPeer;
}

bool PopClientSocket::Attach(SOCKET handle, std::int64_t peer)
{
    m_peer = peer;
    m_socket.SetTimeout(static_cast<DWORD>(m_idleTimeout.count()));
    if (!m_socket.Attach(handle))
        return false;
    // Every reply goes out as soon as it is handed over. Otherwise the last piece of a message
    // larger than one piece waits for the client to acknowledge the piece before it, which a
    // client that delays its acknowledgements does only after 40 ms: a mail program retrieving
    // one message after another would stall that long again and again.
    BOOL noDelay = TRUE;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    SetBlocking(LoggedOn());
    return true;
}

void PopClientSocket::MarkLoggedOn()
{
    m_loggedOn.store(true);
    SetBlocking(true);
}

void PopClientSocket::SetBlocking(bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    ioctlsocket(m_socket.Handle(), FIONBIO, &nonBlocking);
}

int PopClientSocket::Socket::WaitPending(int kind)
{
    // A send that waits for a client that has not logged on: nothing is being done for it.
    if (kind == 2 && !m_owner.LoggedOn() && !m_owner.IsIdle()) {
        m_owner.SetBusy(false);
        m_owner.m_sendWaits = true;
    }
    return WinsockSocket::WaitPending(kind);
}

PopClientSocket::Input PopClientSocket::ReadLine(std::string* line, DWORD waitMs)
{
    Input got = Input::None;
    if (TakeLine(line, &got))
        return got;
    int ready = WaitReadable(waitMs);
    if (ready < 0)
        return Input::Failed;
    if (ready == 0)
        return Input::None;
    char chunk[kReceiveChunk];
    int n = m_socket.Receive(chunk, sizeof chunk);
    if (n == 0)
        return Input::Closed;
    if (n < 0)
        return Input::Failed;
    Append(std::string_view(chunk, static_cast<std::size_t>(n)));
    return TakeLine(line, &got) ? got : Input::None;
}

bool PopClientSocket::TakeLine(std::string* line, Input* got)
{
    if (m_tooLongPending) {
        m_tooLongPending = false;
        *got = Input::TooLong;
        return true;
    }
    std::size_t end = m_buffer.find('\n');
    if (end == std::string::npos) {
        if (m_buffer.size() >= kMaxLineLength) {
            m_buffer.clear();
            m_discarding = true;
        }
        return false;
    }
    if (end + 1 > kMaxLineLength) {
        m_buffer.erase(0, end + 1);
        *got = Input::TooLong;
        return true;
    }
    std::size_t length = end > 0 && m_buffer[end - 1] == '\r' ? end - 1 : end;
    line->assign(m_buffer, 0, length);
    m_buffer.erase(0, end + 1);
    *got = Input::Line;
    return true;
}

void PopClientSocket::Append(std::string_view data)
{
    if (m_discarding) {
        std::size_t end = data.find('\n');
        if (end == std::string_view::npos)
            return;
        m_discarding = false;
        m_tooLongPending = true;
        data.remove_prefix(end + 1);
    }
    m_buffer.append(data);
}

int PopClientSocket::WaitReadable(DWORD waitMs)
{
    if (m_socket.Cancelled())
        return -1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket.Handle(), &readable);
    timeval wait{static_cast<long>(waitMs / 1000), static_cast<long>((waitMs % 1000) * 1000)};
    int ready = select(0, &readable, nullptr, nullptr, &wait);
    return ready < 0 ? -1 : (ready > 0 ? 1 : 0);
}

bool PopClientSocket::SendText(std::string_view text)
{
    const bool sent = m_socket.SendAll(text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
    if (m_sendWaits) {
        m_sendWaits = false;
        SetBusy(true);
    }
    return sent;
}

bool PopClientSocket::SendLine(std::string_view text)
{
    std::string line(text);
    line += "\r\n";
    return SendText(line);
}

} // namespace qv::popdepot
