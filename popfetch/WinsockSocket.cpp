#include "popfetch/WinsockSocket.h"

#include <cstring>

namespace {

// How long one wait for a socket that would block lasts before the cancel flag and the time-out
// are looked at again: a cancel that came before the call began is seen within this time.
constexpr DWORD kSliceMs = 50;

sockaddr_in AnyAddress(WORD port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = INADDR_ANY;
    return a;
}

// Waits up to waitMs until s is ready for kind (1 read, 2 write, 16 the end of a connect, either
// way): 1 ready, 0 not yet, -1 when the wait itself failed.
int WaitReady(SOCKET s, int kind, DWORD waitMs)
{
    fd_set readable;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    if (kind == 1)
        FD_SET(s, &readable);
    else
        FD_SET(s, &writable);
    if (kind == 16)
        FD_SET(s, &failed);
    timeval limit{static_cast<long>(waitMs / 1000), static_cast<long>((waitMs % 1000) * 1000)};
    int ready = select(0, &readable, &writable, &failed, &limit);
    return ready < 0 ? -1 : (ready > 0 ? 1 : 0);
}

bool SetBlocking(SOCKET s, bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}

} // namespace

WinsockSocket::WinsockSocket()
{
    WSADATA data{};
    if (WSAStartup(MAKEWORD(1, 1), &data) == 0) {
        if (data.wVersion == MAKEWORD(1, 1))
            m_started = true;
        else
            WSACleanup();
    }
}

WinsockSocket::~WinsockSocket()
{
    Close();
    if (m_started)
        WSACleanup();
}

bool WinsockSocket::Fail(int error)
{
    m_lastError = error;
    WSASetLastError(error);
    return false;
}

int WinsockSocket::FailWith(int error, int result)
{
    Fail(error);
    return result;
}

bool WinsockSocket::BlockingCallRunning()
{
    return m_blockingFlag && m_blockingFlag->load();
}

bool WinsockSocket::Create(WORD port, int type, const char* address)
{
    if (m_cancelled.load())
        return Fail(WSAEINTR);
    {
        std::lock_guard lock(m_handleLock);
        if (m_handle != INVALID_SOCKET)
            return Fail(WSAEISCONN);
        m_handle = socket(AF_INET, type, 0);
        if (m_handle == INVALID_SOCKET)
            return Fail(WSAGetLastError());
    }
    if (!ApplyTimeout() || !Bind(port, address)) {
        int error = m_lastError;
        Close();
        return Fail(error);
    }
    return true;
}

bool WinsockSocket::Bind(WORD port, const char* address)
{
    sockaddr_in local = AnyAddress(port);
    if (address) {
        local.sin_addr.s_addr = inet_addr(address);
        if (local.sin_addr.s_addr == INADDR_NONE)
            return Fail(WSAEINVAL);
    }
    if (bind(m_handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return Fail(WSAGetLastError());
    return true;
}

bool WinsockSocket::Listen(int backlog)
{
    if (listen(m_handle, backlog) != 0)
        return Fail(WSAGetLastError());
    return true;
}

bool WinsockSocket::ConnectTo(const char* host, WORD port)
{
    if (!host || !*host)
        return Fail(WSAHOST_NOT_FOUND);
    sockaddr_in remote = AnyAddress(port);
    remote.sin_addr.s_addr = inet_addr(host);
    if (remote.sin_addr.s_addr == INADDR_NONE) {
        hostent* entry = gethostbyname(host);
        if (!entry || !entry->h_addr_list || !entry->h_addr_list[0])
            return Fail(WSAGetLastError() ? WSAGetLastError() : WSAHOST_NOT_FOUND);
        std::memcpy(&remote.sin_addr.s_addr, entry->h_addr_list[0], sizeof remote.sin_addr.s_addr);
    }
    return Connect(remote);
}

// The connect runs without blocking and is watched in short slices, so that neither a cancel
// nor the time-out can be missed, whenever it comes.
bool WinsockSocket::Connect(const sockaddr_in& address)
{
    if (BlockingCallRunning())
        return Fail(WSAEINPROGRESS);
    if (m_cancelled.load())
        return Fail(WSAEINTR);
    m_connectResult = -1;
    if (!SetBlocking(m_handle, false))
        return Fail(WSAGetLastError());
    if (connect(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        m_connectResult = 0;
    } else if (WSAGetLastError() != WSAEWOULDBLOCK) {
        m_connectResult = WSAGetLastError();
    } else {
        m_waitedMs = 0;
        if (!FinishConnect()) {
            int error = m_cancelled.load() ? WSAEINTR : m_lastError;
            SetBlocking(m_handle, true);
            return Fail(error);
        }
    }
    int result = m_connectResult;
    if (!SetBlocking(m_handle, true) && result == 0)
        result = WSAGetLastError();
    // A cancel wins over whatever the connect it woke answered.
    if (m_cancelled.load())
        result = WSAEINTR;
    return result == 0 || Fail(result);
}

// Waits for the pending connect to end; its outcome goes to m_connectResult.
bool WinsockSocket::FinishConnect()
{
    for (;;) {
        int ended = WaitReady(m_handle, 16, 0);
        if (ended < 0)
            return Fail(WSAGetLastError());
        if (ended > 0)
            break;
        if (!WaitPending(16))
            return false;
    }
    int error = 0;
    int length = sizeof error;
    if (getsockopt(m_handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return Fail(WSAGetLastError());
    m_connectResult = error;
    return true;
}

int WinsockSocket::WaitPending(int kind)
{
    if (m_cancelled.load())
        return FailWith(WSAEINTR, 0);
    if (m_timeoutMs != 0 && m_waitedMs >= m_timeoutMs)
        return FailWith(WSAETIMEDOUT, 0);
    if (WaitReady(m_handle, kind, kSliceMs) < 0)
        return FailWith(WSAGetLastError(), 0);
    m_waitedMs += kSliceMs;
    return 1;
}

int WinsockSocket::Receive(char* buffer, int size, int flags)
{
    if (BlockingCallRunning())
        return FailWith(WSAEINPROGRESS, -1);
    if (m_cancelled.load())
        return FailWith(WSAESHUTDOWN, -1);
    m_waitedMs = 0;
    for (;;) {
        int n = recv(m_handle, buffer, size, flags);
        if (n >= 0) {
            // A cancel that came while the call waited looks like the peer's close to the kernel
            // only when it was not noted in time; the flag settles it.
            if (n == 0 && m_cancelled.load())
                return FailWith(WSAESHUTDOWN, -1);
            return n;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return FailWith(WSAGetLastError(), -1);
        if (!WaitPending(1))
            return -1;
    }
}

int WinsockSocket::SendAll(const char* buffer, int length, int flags)
{
    if (BlockingCallRunning())
        return FailWith(WSAEINPROGRESS, -1);
    int sent = 0;
    m_waitedMs = 0;
    while (sent < length) {
        if (m_cancelled.load())
            return FailWith(WSAESHUTDOWN, -1);
        int n = send(m_handle, buffer + sent, length - sent, flags);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return FailWith(WSAGetLastError(), -1);
        if (!WaitPending(2))
            return -1;
    }
    return sent;
}

bool WinsockSocket::Accept(WinsockSocket& other, sockaddr* address, int* length)
{
    if (m_cancelled.load())
        return Fail(WSAEINTR);
    SOCKET accepted = accept(m_handle, address, length);
    if (accepted == INVALID_SOCKET) {
        other.m_lastError = WSAGetLastError();
        return Fail(other.m_lastError);
    }
    if (!other.Attach(accepted)) {
        closesocket(accepted);
        return Fail(other.m_lastError);
    }
    return true;
}

int WinsockSocket::Close()
{
    if (m_blockingFlag)
        m_blockingFlag->store(false);
    std::lock_guard lock(m_handleLock);
    if (m_handle == INVALID_SOCKET)
        return 0;
    int rc = closesocket(m_handle);
    if (rc != 0)
        m_lastError = WSAGetLastError();
    m_handle = INVALID_SOCKET;
    return rc;
}

bool WinsockSocket::Attach(SOCKET handle)
{
    if (handle == INVALID_SOCKET)
        return false;
    {
        std::lock_guard lock(m_handleLock);
        if (m_handle != INVALID_SOCKET)
            return Fail(WSAEISCONN);
        m_handle = handle;
    }
    return ApplyTimeout();
}

SOCKET WinsockSocket::Detach()
{
    std::lock_guard lock(m_handleLock);
    SOCKET handle = m_handle;
    m_handle = INVALID_SOCKET;
    return handle;
}

bool WinsockSocket::SetTimeout(DWORD milliseconds)
{
    m_timeoutMs = milliseconds;
    return m_handle == INVALID_SOCKET || ApplyTimeout();
}

bool WinsockSocket::ApplyTimeout()
{
    DWORD ms = m_timeoutMs;
    const char* value = reinterpret_cast<const char*>(&ms);
    if (setsockopt(m_handle, SOL_SOCKET, SO_RCVTIMEO, value, sizeof ms) != 0 ||
        setsockopt(m_handle, SOL_SOCKET, SO_SNDTIMEO, value, sizeof ms) != 0)
        return Fail(WSAGetLastError());
    return true;
}

void WinsockSocket::Cancel()
{
    m_cancelled.store(true);
    std::lock_guard lock(m_handleLock);
    if (m_handle != INVALID_SOCKET)
        shutdown(m_handle, SD_BOTH); // wakes a waiting call; fails harmlessly when not connected
}
