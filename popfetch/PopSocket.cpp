#include "popfetch/PopSocket.h"

namespace qv::pop {

PopSocket::PopSocket() = default;

PopSocket::~PopSocket() = default;

bool PopSocket::InTime()
{
    m_waitBounded = false;
    if (!m_deadlinePassed && m_deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            m_deadlinePassed = true;
        } else if ((Timeout() == 0 || left.count() < Timeout()) && Handle() != INVALID_SOCKET) {
            // A server that stays silent must not hold the pull past its limit: the next wait
            // for it ends when the time is up. (Once set, it stays set: the time left only shrinks.)
            const DWORD ms = static_cast<DWORD>(left.count());
            const char* value = reinterpret_cast<const char*>(&ms);
            m_waitBounded = setsockopt(Handle(), SOL_SOCKET, SO_RCVTIMEO, value, sizeof ms) == 0 &&
                            setsockopt(Handle(), SOL_SOCKET, SO_SNDTIMEO, value, sizeof ms) == 0;
        }
    }
    return !m_deadlinePassed || Fail(WSAETIMEDOUT);
}

int PopSocket::Timed(int result)
{
    if (result < 0 && m_waitBounded && LastError() == WSAETIMEDOUT)
        m_deadlinePassed = true;
    return result;
}

int PopSocket::WaitPending(int kind)
{
    // A connect waits in slices: the deadline is looked at before each.
    if (m_deadline && (m_deadlinePassed || std::chrono::steady_clock::now() >= *m_deadline)) {
        m_deadlinePassed = true;
        return FailWith(WSAETIMEDOUT, 0);
    }
    return WinsockSocket::WaitPending(kind);
}

bool PopSocket::Readable()
{
    if (m_tls && m_tls->HasPending())
        return true;
    if (Handle() == INVALID_SOCKET)
        return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Handle(), &readable);
    timeval now{0, 0};
    return select(0, &readable, nullptr, nullptr, &now) > 0;
}

bool PopSocket::Connect(const sockaddr_in& address)
{
    return InTime() && WinsockSocket::Connect(address);
}

int PopSocket::Receive(char* buffer, int size, int flags)
{
    if (!InTime())
        return -1;
    if (m_idleHook && !Cancelled() && Handle() != INVALID_SOCKET && !(m_tls && m_tls->HasPending())) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(Handle(), &readable);
        timeval limit{static_cast<long>(m_idleMs / 1000), static_cast<long>((m_idleMs % 1000) * 1000)};
        if (select(0, &readable, nullptr, nullptr, &limit) == 0) {
            m_idleHook();
            if (!InTime()) // the time the hook took is gone from the wait
                return -1;
        }
    }
    if (!m_tls)
        return Timed(WinsockSocket::Receive(buffer, size, flags));
    if (m_tlsBroken)
        return FailWith(kTlsFailed, -1);
    int total = m_tls->Read(buffer, size);
    if (total < 0)
        return TlsFailed();
    // The records received already go along: the caller gets what a plain receive would have
    // given, not one record at a time. A failure among them is reported by the next call.
    while (total > 0 && total < size && m_tls->HasPending()) {
        const int n = m_tls->Read(buffer + total, size - total);
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

int PopSocket::SendAll(const char* buffer, int length, int flags)
{
    if (!InTime())
        return -1;
    if (!m_tls)
        return Timed(WinsockSocket::SendAll(buffer, length, flags));
    if (m_tlsBroken)
        return FailWith(kTlsFailed, -1);
    const int n = m_tls->Write(buffer, length);
    return n >= 0 ? n : TlsFailed();
}

int PopSocket::SendRaw(const char* data, int length)
{
    return InTime() ? Timed(WinsockSocket::SendAll(data, length)) : -1;
}

int PopSocket::ReceiveRaw(char* buffer, int size)
{
    if (!InTime())
        return -1;
    const int n = Timed(WinsockSocket::Receive(buffer, size));
    // The server's close, as the fetcher names it when the session ends with it.
    return n == 0 ? FailWith(WSAECONNRESET, 0) : n;
}

bool PopSocket::StartTls(std::string_view server)
{
    m_tls = std::make_unique<qv::tls::TlsClient>(static_cast<qv::tls::TlsTransport&>(*this));
    m_tlsBroken = false;
    m_tlsError = 0;
    m_tlsFailure.clear();
    if (m_tls->Handshake(server))
        return true;
    TlsFailed();
    return false;
}

int PopSocket::TlsFailed()
{
    m_tlsBroken = true;
    m_tlsError = m_tls->Error();
    m_tlsFailure = m_tls->FailureText();
    // A failed transport has left its own error already.
    return m_tls->TransportFailed() ? -1 : FailWith(kTlsFailed, -1);
}

std::string PopSocket::TlsDescription() const
{
    return m_tls ? m_tls->Description() : std::string();
}

int PopSocket::Close()
{
    m_tls.reset();
    m_tlsBroken = false;
    m_tlsError = 0;
    m_tlsFailure.clear();
    return WinsockSocket::Close();
}

} // namespace qv::pop
