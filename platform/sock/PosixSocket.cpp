#include "platform/sock/PosixSocket.h"

#include "platform/sock/PeerUser.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace qv::sock::posix {

// The Winsock side hands over its own sockaddr_in, which must be this one byte for byte.
static_assert(sizeof(sockaddr_in) == 16);
static_assert(offsetof(sockaddr_in, sin_port) == 2);
static_assert(offsetof(sockaddr_in, sin_addr) == 4);

namespace {

bool OptionName(Option option, int* level, int* name)
{
    *level = SOL_SOCKET;
    switch (option) {
    case Option::ReuseAddr: *name = SO_REUSEADDR; return true;
    case Option::KeepAlive: *name = SO_KEEPALIVE; return true;
    case Option::DontRoute: *name = SO_DONTROUTE; return true;
    case Option::Broadcast: *name = SO_BROADCAST; return true;
    case Option::OobInline: *name = SO_OOBINLINE; return true;
    case Option::SendBuffer: *name = SO_SNDBUF; return true;
    case Option::ReceiveBuffer: *name = SO_RCVBUF; return true;
    case Option::Type: *name = SO_TYPE; return true;
    case Option::AcceptConn: *name = SO_ACCEPTCONN; return true;
    case Option::NoDelay: *level = IPPROTO_TCP; *name = TCP_NODELAY; return true;
    }
    errno = ENOPROTOOPT;
    return false;
}

int SocketType(int type)
{
    switch (type) {
    case 1: return SOCK_STREAM;
    case 2: return SOCK_DGRAM;
    default: return -1;
    }
}

} // namespace

int Socket(int type, int protocol)
{
    int posixType = SocketType(type);
    if (posixType < 0) {
        errno = ESOCKTNOSUPPORT;
        return -1;
    }
    // Close-on-exec: a program the relay starts must not keep its connections open.
    return ::socket(AF_INET, posixType | SOCK_CLOEXEC, protocol);
}

int Bind(int fd, const void* address, int length)
{
    return ::bind(fd, static_cast<const sockaddr*>(address), static_cast<socklen_t>(length));
}

int Listen(int fd, int backlog)
{
    return ::listen(fd, backlog);
}

int Accept(int fd, void* address, int* length)
{
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    int result = ::accept4(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (result >= 0 && address && length) {
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(*length), peerLength);
        std::copy_n(reinterpret_cast<const char*>(&peer), n, static_cast<char*>(address));
        *length = static_cast<int>(peerLength);
    }
    return result;
}

int Connect(int fd, const void* address, int length)
{
    return ::connect(fd, static_cast<const sockaddr*>(address), static_cast<socklen_t>(length));
}

int LocalName(int fd, void* address, int* length)
{
    socklen_t n = static_cast<socklen_t>(*length);
    int result = ::getsockname(fd, static_cast<sockaddr*>(address), &n);
    *length = static_cast<int>(n);
    return result;
}

int PeerName(int fd, void* address, int* length)
{
    socklen_t n = static_cast<socklen_t>(*length);
    int result = ::getpeername(fd, static_cast<sockaddr*>(address), &n);
    *length = static_cast<int>(n);
    return result;
}

long Send(int fd, const void* buffer, std::size_t length, int flags)
{
    return ::send(fd, buffer, length, (flags & (MSG_OOB | MSG_DONTROUTE)) | MSG_NOSIGNAL);
}

long Receive(int fd, void* buffer, std::size_t length, int flags)
{
    return ::recv(fd, buffer, length, flags & (MSG_OOB | MSG_PEEK));
}

int Shutdown(int fd, int how)
{
    static const int kHow[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
    if (how < 0 || how > 2) {
        errno = EINVAL;
        return -1;
    }
    return ::shutdown(fd, kHow[how]);
}

int Close(int fd)
{
    return ::close(fd);
}

int SetNonBlocking(int fd, bool on)
{
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return -1;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags);
}

int BytesReadable(int fd, int* count)
{
    return ::ioctl(fd, FIONREAD, count);
}

int SetOption(int fd, Option option, int value)
{
    int level = 0, name = 0;
    if (!OptionName(option, &level, &name))
        return -1;
    return ::setsockopt(fd, level, name, &value, sizeof value);
}

int GetOption(int fd, Option option, int* value)
{
    int level = 0, name = 0;
    if (!OptionName(option, &level, &name))
        return -1;
    socklen_t n = sizeof *value;
    int result = ::getsockopt(fd, level, name, value, &n);
    if (result == 0 && name == SO_TYPE)
        *value = (*value == SOCK_STREAM) ? 1 : (*value == SOCK_DGRAM ? 2 : *value);
    return result;
}

int SetTimeout(int fd, bool receive, std::uint32_t ms)
{
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return ::setsockopt(fd, SOL_SOCKET, receive ? SO_RCVTIMEO : SO_SNDTIMEO, &tv, sizeof tv);
}

int GetTimeout(int fd, bool receive, std::uint32_t* ms)
{
    timeval tv{};
    socklen_t n = sizeof tv;
    int result = ::getsockopt(fd, SOL_SOCKET, receive ? SO_RCVTIMEO : SO_SNDTIMEO, &tv, &n);
    if (result == 0)
        *ms = static_cast<std::uint32_t>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    return result;
}

int SetLinger(int fd, bool on, int seconds)
{
    ::linger value{};
    value.l_onoff = on ? 1 : 0;
    value.l_linger = seconds;
    return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

int GetLinger(int fd, bool* on, int* seconds)
{
    ::linger value{};
    socklen_t n = sizeof value;
    int result = ::getsockopt(fd, SOL_SOCKET, SO_LINGER, &value, &n);
    if (result == 0) {
        *on = value.l_onoff != 0;
        *seconds = value.l_linger;
    }
    return result;
}

int TakePendingError(int fd, int* error)
{
    socklen_t n = sizeof *error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, error, &n);
}

int Poll(std::vector<PollEntry>& entries, int timeoutMs)
{
    std::vector<pollfd> fds(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        fds[i].fd = entries[i].fd;
        fds[i].events = static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0)
                                           | (entries[i].wantExcept ? POLLPRI : 0));
    }
    int result = ::poll(fds.data(), fds.size(), timeoutMs);
    if (result < 0)
        return -1;
    int ready = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        short r = fds[i].revents;
        PollEntry& e = entries[i];
        // A closed or failed connection counts as readable (a recv then tells which), and as
        // writable for a caller that waits to write (the send then fails).
        e.readable = e.wantRead && (r & (POLLIN | POLLHUP | POLLERR | POLLRDHUP));
        e.writable = e.wantWrite && (r & (POLLOUT | POLLHUP | POLLERR));
        e.exceptional = e.wantExcept && (r & POLLPRI);
        if (e.readable || e.writable || e.exceptional)
            ++ready;
    }
    return ready;
}

Lookup ResolveIPv4(const char* name, std::string* canonicalName, std::vector<std::uint32_t>* addresses)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(name, nullptr, &hints, &list);
    switch (rc) {
    case 0: break;
    case EAI_NONAME: return Lookup::NotFound;
    case EAI_AGAIN: return Lookup::TryAgain;
    case EAI_FAIL: return Lookup::NoRecovery;
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return Lookup::NoData;
    case EAI_MEMORY: return Lookup::NoMemory;
    case EAI_SYSTEM: return Lookup::SystemError;
    default: return Lookup::NoRecovery;
    }
    canonicalName->assign(list->ai_canonname ? list->ai_canonname : name);
    addresses->clear();
    for (addrinfo* p = list; p; p = p->ai_next) {
        if (p->ai_family != AF_INET || !p->ai_addr)
            continue;
        std::uint32_t a = reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
        if (std::find(addresses->begin(), addresses->end(), a) == addresses->end())
            addresses->push_back(a);
    }
    ::freeaddrinfo(list);
    return addresses->empty() ? Lookup::NoData : Lookup::Found;
}

bool ParseIPv4(const char* text, std::uint32_t* address)
{
    in_addr a{};
    if (::inet_aton(text, &a) == 0)
        return false;
    *address = a.s_addr;
    return true;
}

int HostName(char* buffer, std::size_t size)
{
    return ::gethostname(buffer, size);
}

} // namespace qv::sock::posix

namespace qv::sock {

bool LoopbackPeerUser(int handle, std::uint32_t* uid)
{
    sockaddr_in local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        ::getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 || local.sin_family != AF_INET ||
        peer.sin_family != AF_INET)
        return false;
    // The kernel's socket table, asked for the one socket whose own end is our peer's.
    int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return false;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.request.sdiag_family = AF_INET;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = ~0u;
    ask.request.id.idiag_sport = peer.sin_port;
    ask.request.id.idiag_dport = local.sin_port;
    ask.request.id.idiag_src[0] = peer.sin_addr.s_addr;
    ask.request.id.idiag_dst[0] = local.sin_addr.s_addr;
    ask.request.id.idiag_cookie[0] = ask.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // A reply never waits long; the time-out only guards against a kernel that does not answer.
    timeval wait{1, 0};
    bool found = false;
    if (::setsockopt(diag, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) == 0 &&
        ::sendto(diag, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
            static_cast<ssize_t>(sizeof ask)) {
        alignas(nlmsghdr) char reply[1024];
        ssize_t n = ::recv(diag, reply, sizeof reply, 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(reply);
        if (n > 0 && NLMSG_OK(header, static_cast<unsigned>(n)) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto* message = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            *uid = message->idiag_uid;
            found = true;
        }
    }
    ::close(diag);
    return found;
}

} // namespace qv::sock
