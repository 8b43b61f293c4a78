// The Winsock socket calls: making, connecting, transferring, shutting down and closing.

#include "platform/sock/PosixSocket.h"
#include "platform/sock/SocketTable.h"
#include "platform/sock/WinsockPrivate.h"

#include <cerrno>

using qv::sock::Fail;
using qv::sock::ReadySocket;
using qv::sock::SocketFlags;
using qv::sock::SocketTable;
using qv::sock::WinsockReady;
using qv::sock::WsaErrorFromErrno;
namespace posix = qv::sock::posix;

namespace {

SocketTable& Table()
{
    return SocketTable::Instance();
}

int CheckAddress(const sockaddr* address, int length)
{
    if (!address || length < static_cast<int>(sizeof(sockaddr_in)))
        return WSAEFAULT;
    if (address->sa_family != AF_INET)
        return WSAEAFNOSUPPORT;
    return 0;
}

// The error of a call that ran out of time on a blocking socket, or could not go on at once on
// a non-blocking one (errno EAGAIN).
int WouldBlockError(const SocketFlags& flags)
{
    return flags.nonBlocking ? WSAEWOULDBLOCK : WSAETIMEDOUT;
}

// The error of a send or receive that a cancel from another thread ended, 0 for none.
int CancelError(const SocketTable::Call& call, bool receiving)
{
    SocketFlags state = call.Flags();
    if (state.closing)
        return WSAEINTR;
    if (receiving ? state.shutReceive : state.shutSend)
        return WSAESHUTDOWN;
    return 0;
}

int TransferError(const SocketTable::Call& call, int error)
{
    if (error == EAGAIN || error == EWOULDBLOCK)
        return WouldBlockError(call.Flags());
    return WsaErrorFromErrno(error);
}

// A blocking connect that a signal interrupted goes on in the kernel (a second connect would
// only answer EALREADY): wait for its end within the send time-out. Answers its errno result.
int FinishInterruptedConnect(SOCKET s, const SocketTable::Call& call)
{
    std::uint32_t limit = 0;
    posix::GetTimeout(s, false, &limit);
    for (;;) {
        std::vector<posix::PollEntry> entry{{s, false, true, false, false, false, false}};
        int ready = posix::Poll(entry, limit == 0 ? -1 : static_cast<int>(limit));
        if (ready < 0 && errno == EINTR && !call.Cancelled())
            continue;
        if (ready < 0)
            return errno;
        if (ready == 0)
            return EINPROGRESS;
        int error = 0;
        posix::TakePendingError(s, &error);
        return error;
    }
}

// getsockname / getpeername.
int AddressOf(SOCKET s, sockaddr* address, int* length, int (*ask)(int, void*, int*))
{
    if (!qv::sock::ReadySocket(s))
        return SOCKET_ERROR;
    if (!address || !length || *length < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    if (ask(s, address, length) != 0)
        return Fail(WsaErrorFromErrno(errno));
    return 0;
}

} // namespace

SOCKET socket(int family, int type, int protocol)
{
    if (!WinsockReady())
        return INVALID_SOCKET;
    if (family != AF_INET)
        return Fail(WSAEAFNOSUPPORT);
    if (type != SOCK_STREAM && type != SOCK_DGRAM)
        return Fail(WSAESOCKTNOSUPPORT);
    int expected = type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP;
    if (protocol != 0 && protocol != expected)
        return Fail(WSAEPROTONOSUPPORT);
    int fd = posix::Socket(type, protocol);
    if (fd < 0)
        return Fail(WsaErrorFromErrno(errno));
    Table().Add(fd, false);
    return fd;
}

int bind(SOCKET s, const sockaddr* address, int length)
{
    if (!ReadySocket(s))
        return SOCKET_ERROR;
    if (int error = CheckAddress(address, length))
        return Fail(error);
    if (posix::Bind(s, address, sizeof(sockaddr_in)) != 0)
        return Fail(WsaErrorFromErrno(errno));
    return 0;
}

int listen(SOCKET s, int backlog)
{
    if (!ReadySocket(s))
        return SOCKET_ERROR;
    if (posix::Listen(s, backlog < 0 ? 0 : backlog) != 0)
        return Fail(WsaErrorFromErrno(errno));
    return 0;
}

SOCKET accept(SOCKET s, sockaddr* address, int* length)
{
    if (!WinsockReady())
        return INVALID_SOCKET;
    if (address && (!length || *length < static_cast<int>(sizeof(sockaddr_in))))
        return Fail(WSAEFAULT);
    SocketTable::Call call(Table(), s);
    if (!call)
        return Fail(WSAENOTSOCK);
    for (;;) {
        int fd = posix::Accept(s, address, address ? length : nullptr);
        int error = errno;
        SocketFlags flags = call.Flags();
        if (fd >= 0) {
            // The new socket behaves as the listening one, as in Winsock.
            if (flags.nonBlocking)
                posix::SetNonBlocking(fd, true);
            Table().Add(fd, flags.nonBlocking);
            return fd;
        }
        if (call.Cancelled())
            return Fail(WSAEINTR);
        // A signal, or a connection that went away while it waited in the queue: the
        // listening socket is fine, so wait for the next one.
        if (error == EINTR || error == ECONNABORTED || error == EPROTO)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return Fail(WouldBlockError(flags));
        return Fail(WsaErrorFromErrno(error));
    }
}

int connect(SOCKET s, const sockaddr* address, int length)
{
    if (!WinsockReady())
        return SOCKET_ERROR;
    if (int error = CheckAddress(address, length))
        return Fail(error);
    SocketTable::Call call(Table(), s);
    if (!call)
        return Fail(WSAENOTSOCK);
    int error = posix::Connect(s, address, sizeof(sockaddr_in)) == 0 ? 0 : errno;
    if (error == EINTR && !call.Cancelled())
        error = FinishInterruptedConnect(s, call);
    // A cancel wins over whatever the woken connect answered.
    if (call.Cancelled())
        return Fail(WSAEINTR);
    if (error == 0) {
        Table().Update(s, [](SocketFlags& f) { f.connectPending = false; });
        return 0;
    }
    SocketFlags flags = call.Flags();
    if (error == EINPROGRESS) {
        if (flags.nonBlocking)
            Table().Update(s, [](SocketFlags& f) { f.connectPending = true; });
        return Fail(WouldBlockError(flags));
    }
    if (error == EAGAIN)
        return Fail(WSAENOBUFS); // no free local port
    return Fail(WsaErrorFromErrno(error));
}

int getsockname(SOCKET s, sockaddr* address, int* length)
{
    return AddressOf(s, address, length, &posix::LocalName);
}

int getpeername(SOCKET s, sockaddr* address, int* length)
{
    return AddressOf(s, address, length, &posix::PeerName);
}

int send(SOCKET s, const char* buffer, int length, int flags)
{
    if (!WinsockReady())
        return SOCKET_ERROR;
    if (length < 0 || (!buffer && length > 0))
        return Fail(WSAEFAULT);
    SocketTable::Call call(Table(), s);
    if (!call)
        return Fail(WSAENOTSOCK);
    for (;;) {
        long n = posix::Send(s, buffer, static_cast<std::size_t>(length), flags);
        int error = errno;
        if (n >= 0)
            return static_cast<int>(n);
        if (int cancel = CancelError(call, false))
            return Fail(cancel);
        if (error != EINTR)
            return Fail(TransferError(call, error));
    }
}

int recv(SOCKET s, char* buffer, int length, int flags)
{
    if (!WinsockReady())
        return SOCKET_ERROR;
    if (length < 0 || (!buffer && length > 0))
        return Fail(WSAEFAULT);
    SocketTable::Call call(Table(), s);
    if (!call)
        return Fail(WSAENOTSOCK);
    for (;;) {
        long n = posix::Receive(s, buffer, static_cast<std::size_t>(length), flags);
        int error = errno;
        if (n > 0)
            return static_cast<int>(n);
        // After our own shutdown of receiving there is nothing more to receive; a waiting
        // receive that it woke must fail, not look like the peer's orderly close.
        if (int cancel = CancelError(call, true))
            return Fail(cancel);
        if (n == 0)
            return 0;
        if (error != EINTR)
            return Fail(TransferError(call, error));
    }
}

int shutdown(SOCKET s, int how)
{
    if (!WinsockReady())
        return SOCKET_ERROR;
    if (how < SD_RECEIVE || how > SD_BOTH)
        return Fail(WSAEINVAL);
    SocketFlags before;
    if (!Table().Read(s, &before))
        return Fail(WSAENOTSOCK);
    // Marked first, so that a call the shutdown wakes knows why it woke.
    auto mark = [how](SocketFlags& f) {
        f.shutReceive = f.shutReceive || how != SD_SEND;
        f.shutSend = f.shutSend || how != SD_RECEIVE;
    };
    Table().Update(s, mark);
    if (posix::Shutdown(s, how) != 0) {
        int error = errno;
        Table().Update(s, [&before](SocketFlags& f) {
            f.shutReceive = before.shutReceive;
            f.shutSend = before.shutSend;
        });
        return Fail(WsaErrorFromErrno(error));
    }
    return 0;
}

int closesocket(SOCKET s)
{
    if (!WinsockReady())
        return SOCKET_ERROR;
    if (!Table().Remove(s))
        return Fail(WSAENOTSOCK);
    if (posix::Close(s) != 0 && errno != EINTR)
        return Fail(WsaErrorFromErrno(errno));
    return 0;
}
