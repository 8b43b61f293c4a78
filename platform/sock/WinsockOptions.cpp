// Socket options and ioctlsocket: Winsock's option numbers and value forms translated to the
// POSIX ones.

#include "platform/sock/PosixSocket.h"
#include "platform/sock/SocketTable.h"
#include "platform/sock/WinsockPrivate.h"

#include <cerrno>
#include <cstring>
#include <optional>

using qv::sock::Fail;
using qv::sock::ReadySocket;
using qv::sock::SocketFlags;
using qv::sock::SocketTable;
using qv::sock::WsaErrorFromErrno;
namespace posix = qv::sock::posix;

namespace {

SocketTable& Table()
{
    return SocketTable::Instance();
}

std::optional<posix::Option> IntOption(int level, int option)
{
    if (level == IPPROTO_TCP)
        return option == TCP_NODELAY ? std::optional(posix::Option::NoDelay) : std::nullopt;
    switch (option) {
    case SO_REUSEADDR: return posix::Option::ReuseAddr;
    case SO_KEEPALIVE: return posix::Option::KeepAlive;
    case SO_DONTROUTE: return posix::Option::DontRoute;
    case SO_BROADCAST: return posix::Option::Broadcast;
    case SO_OOBINLINE: return posix::Option::OobInline;
    case SO_SNDBUF: return posix::Option::SendBuffer;
    case SO_RCVBUF: return posix::Option::ReceiveBuffer;
    case SO_TYPE: return posix::Option::Type;
    case SO_ACCEPTCONN: return posix::Option::AcceptConn;
    default: return std::nullopt;
    }
}

int Result(int rc)
{
    return rc == 0 ? 0 : Fail(WsaErrorFromErrno(errno));
}

int ReadInt(const char* value)
{
    int v = 0;
    std::memcpy(&v, value, sizeof v);
    return v;
}

template <typename T>
int Answer(const T& v, char* value, int* length)
{
    std::memcpy(value, &v, sizeof v);
    *length = static_cast<int>(sizeof v);
    return 0;
}

// The pending error for SO_ERROR: one the layer kept (a failed non-blocking connect) or the
// kernel's. Reading it clears it.
int TakePendingError(SOCKET s)
{
    int kept = 0;
    Table().Update(s, [&kept](SocketFlags& f) {
        kept = f.pendingError;
        f.pendingError = 0;
    });
    if (kept != 0)
        return kept;
    int error = 0;
    if (posix::TakePendingError(s, &error) != 0)
        return WsaErrorFromErrno(errno);
    return error == 0 ? 0 : WsaErrorFromErrno(error);
}

} // namespace

int ioctlsocket(SOCKET s, long command, u_long* argument)
{
    if (!ReadySocket(s))
        return SOCKET_ERROR;
    if (!argument)
        return Fail(WSAEFAULT);
    if (command == FIONBIO) {
        bool on = *argument != 0;
        if (posix::SetNonBlocking(s, on) != 0)
            return Fail(WsaErrorFromErrno(errno));
        Table().Update(s, [on](SocketFlags& f) { f.nonBlocking = on; });
        return 0;
    }
    if (command == FIONREAD) {
        int count = 0;
        if (posix::BytesReadable(s, &count) != 0)
            return Fail(WsaErrorFromErrno(errno));
        *argument = static_cast<u_long>(count < 0 ? 0 : count);
        return 0;
    }
    return Fail(WSAEINVAL);
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length)
{
    if (!ReadySocket(s))
        return SOCKET_ERROR;
    if (level != SOL_SOCKET && level != IPPROTO_TCP)
        return Fail(WSAEINVAL);
    if (!value)
        return Fail(WSAEFAULT);
    if (level == SOL_SOCKET && option == SO_LINGER) {
        if (length < static_cast<int>(sizeof(linger)))
            return Fail(WSAEFAULT);
        linger l{};
        std::memcpy(&l, value, sizeof l);
        return Result(posix::SetLinger(s, l.l_onoff != 0, l.l_linger));
    }
    if (length < static_cast<int>(sizeof(int)))
        return Fail(WSAEFAULT);
    int v = ReadInt(value);
    if (level == SOL_SOCKET && (option == SO_RCVTIMEO || option == SO_SNDTIMEO))
        return Result(posix::SetTimeout(s, option == SO_RCVTIMEO, static_cast<std::uint32_t>(v)));
    if (level == SOL_SOCKET && option == SO_DONTLINGER) {
        bool on = false;
        int seconds = 0;
        posix::GetLinger(s, &on, &seconds);
        return Result(posix::SetLinger(s, v == 0, seconds));
    }
    std::optional<posix::Option> o = IntOption(level, option);
    if (!o || *o == posix::Option::Type || *o == posix::Option::AcceptConn)
        return Fail(WSAENOPROTOOPT);
    return Result(posix::SetOption(s, *o, v));
}

int getsockopt(SOCKET s, int level, int option, char* value, int* length)
{
    if (!ReadySocket(s))
        return SOCKET_ERROR;
    if (level != SOL_SOCKET && level != IPPROTO_TCP)
        return Fail(WSAEINVAL);
    if (!value || !length)
        return Fail(WSAEFAULT);
    if (level == SOL_SOCKET && option == SO_LINGER) {
        if (*length < static_cast<int>(sizeof(linger)))
            return Fail(WSAEFAULT);
        bool on = false;
        int seconds = 0;
        if (posix::GetLinger(s, &on, &seconds) != 0)
            return Fail(WsaErrorFromErrno(errno));
        linger l{static_cast<unsigned short>(on ? 1 : 0), static_cast<unsigned short>(seconds)};
        return Answer(l, value, length);
    }
    if (*length < static_cast<int>(sizeof(int)))
        return Fail(WSAEFAULT);
    if (level == SOL_SOCKET && (option == SO_RCVTIMEO || option == SO_SNDTIMEO)) {
        std::uint32_t ms = 0;
        if (posix::GetTimeout(s, option == SO_RCVTIMEO, &ms) != 0)
            return Fail(WsaErrorFromErrno(errno));
        return Answer(static_cast<DWORD>(ms), value, length);
    }
    if (level == SOL_SOCKET && option == SO_ERROR)
        return Answer(TakePendingError(s), value, length);
    if (level == SOL_SOCKET && option == SO_DONTLINGER) {
        bool on = false;
        int seconds = 0;
        if (posix::GetLinger(s, &on, &seconds) != 0)
            return Fail(WsaErrorFromErrno(errno));
        return Answer(static_cast<BOOL>(on ? FALSE : TRUE), value, length);
    }
    std::optional<posix::Option> o = IntOption(level, option);
    if (!o)
        return Fail(WSAENOPROTOOPT);
    int v = 0;
    if (posix::GetOption(s, *o, &v) != 0)
        return Fail(WsaErrorFromErrno(errno));
    return Answer(v, value, length);
}
