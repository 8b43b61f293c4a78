// The Winsock error numbers: the thread's last error, the errno mapping and the texts.

#include "platform/sock/WinsockPrivate.h"

#include <cerrno>
#include <utility>

int WSAGetLastError()
{
    return static_cast<int>(GetLastError());
}

void WSASetLastError(int error)
{
    SetLastError(static_cast<DWORD>(error));
}

namespace qv::sock {

int WsaErrorFromErrno(int error)
{
    static const std::pair<int, int> kMap[] = {
        {EINTR, WSAEINTR},
        {EBADF, WSAEBADF},
        {EACCES, WSAEACCES},
        {EPERM, WSAEACCES},
        {EFAULT, WSAEFAULT},
        {EINVAL, WSAEINVAL},
        {EMFILE, WSAEMFILE},
        {ENFILE, WSAEMFILE},
        {EAGAIN, WSAEWOULDBLOCK},
        {EINPROGRESS, WSAEWOULDBLOCK}, // a non-blocking connect under way
        {EALREADY, WSAEALREADY},
        {ENOTSOCK, WSAENOTSOCK},
        {EDESTADDRREQ, WSAEDESTADDRREQ},
        {EMSGSIZE, WSAEMSGSIZE},
        {EPROTOTYPE, WSAEPROTOTYPE},
        {ENOPROTOOPT, WSAENOPROTOOPT},
        {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
        {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
        {EOPNOTSUPP, WSAEOPNOTSUPP},
        {EPFNOSUPPORT, WSAEPFNOSUPPORT},
        {EAFNOSUPPORT, WSAEAFNOSUPPORT},
        {EADDRINUSE, WSAEADDRINUSE},
        {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
        {ENETDOWN, WSAENETDOWN},
        {ENETUNREACH, WSAENETUNREACH},
        {ENETRESET, WSAENETRESET},
        {ECONNABORTED, WSAECONNABORTED},
        {ECONNRESET, WSAECONNRESET},
        {EPIPE, WSAECONNRESET},
        {ENOBUFS, WSAENOBUFS},
        {ENOMEM, WSAENOBUFS},
        {EISCONN, WSAEISCONN},
        {ENOTCONN, WSAENOTCONN},
        {ESHUTDOWN, WSAESHUTDOWN},
        {ETOOMANYREFS, WSAETOOMANYREFS},
        {ETIMEDOUT, WSAETIMEDOUT},
        {ECONNREFUSED, WSAECONNREFUSED},
        {ELOOP, WSAELOOP},
        {ENAMETOOLONG, WSAENAMETOOLONG},
        {EHOSTDOWN, WSAEHOSTDOWN},
        {EHOSTUNREACH, WSAEHOSTUNREACH},
        {ENOTEMPTY, WSAENOTEMPTY},
        {EUSERS, WSAEUSERS},
        {EDQUOT, WSAEDQUOT},
        {ESTALE, WSAESTALE},
        {EREMOTE, WSAEREMOTE},
        {ENONET, WSAENETDOWN},
        {EPROTO, WSAECONNABORTED},
    };
    for (const auto& [from, to] : kMap) {
        if (from == error)
            return to;
    }
    // No closer Winsock number exists for the rest (I/O errors and the like).
    return WSAEINVAL;
}

} // namespace qv::sock

const char* WinsockErrorText(int error)
{
    static const std::pair<int, const char*> kTexts[] = {
        {WSAEINTR, "A blocking socket call was interrupted."},
        {WSAEBADF, "The file handle is not valid."},
        {WSAEACCES, "Access to the socket was denied."},
        {WSAEFAULT, "An address or buffer given to a socket call is not valid."},
        {WSAEINVAL, "An argument is not valid."},
        {WSAEMFILE, "Too many sockets are open."},
        {WSAEWOULDBLOCK, "The socket operation cannot complete at once."},
        {WSAEINPROGRESS, "A blocking socket operation is in progress."},
        {WSAEALREADY, "An operation is already in progress on the socket."},
        {WSAENOTSOCK, "The handle is not a socket."},
        {WSAEDESTADDRREQ, "A destination address is required."},
        {WSAEMSGSIZE, "The message is too long."},
        {WSAEPROTOTYPE, "The protocol does not fit the socket type."},
        {WSAENOPROTOOPT, "The socket option is unknown or not supported."},
        {WSAEPROTONOSUPPORT, "The protocol is not supported."},
        {WSAESOCKTNOSUPPORT, "The socket type is not supported."},
        {WSAEOPNOTSUPP, "The operation is not supported on this socket."},
        {WSAEPFNOSUPPORT, "The protocol family is not supported."},
        {WSAEAFNOSUPPORT, "The address family is not supported."},
        {WSAEADDRINUSE, "The address is already in use."},
        {WSAEADDRNOTAVAIL, "The address is not available on this machine."},
        {WSAENETDOWN, "The network is down."},
        {WSAENETUNREACH, "The network cannot be reached."},
        {WSAENETRESET, "The connection was broken by a network reset."},
        {WSAECONNABORTED, "The connection was aborted on this machine."},
        {WSAECONNRESET, "The connection was reset by the remote host."},
        {WSAENOBUFS, "No buffer space is available."},
        {WSAEISCONN, "The socket is already connected."},
        {WSAENOTCONN, "The socket is not connected."},
        {WSAESHUTDOWN, "The socket has been shut down."},
        {WSAETOOMANYREFS, "Too many references."},
        {WSAETIMEDOUT, "The connection timed out."},
        {WSAECONNREFUSED, "The connection was refused."},
        {WSAELOOP, "The name cannot be translated."},
        {WSAENAMETOOLONG, "The name is too long."},
        {WSAEHOSTDOWN, "The host is down."},
        {WSAEHOSTUNREACH, "The host cannot be reached."},
        {WSAENOTEMPTY, "The directory is not empty."},
        {WSAEPROCLIM, "Too many processes use Windows Sockets."},
        {WSAEUSERS, "The user quota is exceeded."},
        {WSAEDQUOT, "The disk quota is exceeded."},
        {WSAESTALE, "The file handle is stale."},
        {WSAEREMOTE, "The item is not available locally."},
        {WSASYSNOTREADY, "The network subsystem is not ready."},
        {WSAVERNOTSUPPORTED, "The requested Windows Sockets version is not supported."},
        {WSANOTINITIALISED, "Windows Sockets has not been started."},
        {WSAEDISCON, "The remote host is closing the connection."},
        {WSAHOST_NOT_FOUND, "No such host is known."},
        {WSATRY_AGAIN, "The name server did not answer; try again later."},
        {WSANO_RECOVERY, "The name server failed."},
        {WSANO_DATA, "The name has no address of the requested type."},
    };
    for (const auto& [code, text] : kTexts) {
        if (code == error)
            return text;
    }
    return nullptr;
}
