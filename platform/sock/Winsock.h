#pragma once
// Windows Sockets 1.1 as the system's socket code calls it, over POSIX sockets.
//
// Names, structures, constants and error numbers are those of the Winsock interface, so the
// system's code reads as it does on Windows:
// - SOCKET is the descriptor (an int); INVALID_SOCKET and SOCKET_ERROR are -1.
// - A failed call answers SOCKET_ERROR (or INVALID_SOCKET, or null) and sets the thread's last
//   error to a WSA error number: WSAGetLastError() and GetLastError() answer the same number.
// - WSAStartup must have been called: before it (and after the matching WSACleanup) every call
//   fails with WSANOTINITIALISED.
// - IPv4 (AF_INET) stream and datagram sockets only.
// - Cancelling from another thread ends a call that waits on the socket at once:
//   closesocket() makes it fail with WSAEINTR; shutdown() makes a waiting recv or send fail
//   with WSAESHUTDOWN and a waiting accept or connect with WSAEINTR. Both shut the socket down
//   in the kernel, which wakes every call that waits on it on Linux (a connect that is still
//   being made included); the layer notes the cancel first, so the woken call reports it.
//   closesocket() returns only after the calls it woke have left the socket, so the descriptor
//   is never reused under them.
// - Time-outs: SO_RCVTIMEO and SO_SNDTIMEO take a DWORD of milliseconds (0: wait for ever). A
//   recv or send that runs out of time fails with WSAETIMEDOUT. SO_SNDTIMEO also bounds a
//   blocking connect (WSAETIMEDOUT), so no call waits longer than its caller allows.
// - A send never raises SIGPIPE: writing to a connection the peer has closed fails with
//   WSAECONNRESET (WSAESHUTDOWN after our own shutdown of sending).
//
// A translation unit uses either this header or the C library's socket headers (<sys/socket.h>,
// <netinet/in.h>, <netdb.h>, <arpa/inet.h>, <sys/ioctl.h>), never both: the structures share
// their names. Every C++ translation unit sees the C library's select() bit mask (the standard
// headers pull in <sys/select.h>); here fd_set names this interface's set (a count and an
// array of sockets) and the FD_ macros work on it. timeval is the C library's own structure,
// which has the same two fields. gethostname(char*, int) stands beside the C library's
// gethostname(char*, size_t): a call with a size_t length reaches the C library's, which
// behaves the same but reports failure through errno only.

#include "platform/wintypes.h"

#include <sys/select.h> // first, so that the names below replace its fd_set macros for good
#include <sys/types.h>  // u_long, u_short, u_int, u_char

#include <cstdint>

#if defined(_SYS_SOCKET_H) || defined(_NETINET_IN_H) || defined(_NETDB_H) || defined(_ARPA_INET_H) \
    || defined(_SYS_IOCTL_H)
#error "platform/sock/Winsock.h cannot share a translation unit with the C library's socket headers"
#endif

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// ---- Start-up --------------------------------------------------------------------------------

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion;     // the version the caller is to use (low byte major, high byte minor)
    WORD wHighVersion; // the highest version this layer offers (2.2)
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// Answers 0, or an error number (not through the last error): WSAVERNOTSUPPORTED for a version
// below 1.0 (the data then still tells the versions offered), WSAEFAULT without data. Asked for
// 1.1 it reports exactly 1.1; above 2.2 it reports 2.2. Calls are counted; each successful
// WSAStartup needs its WSACleanup.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();

int WSAGetLastError();
void WSASetLastError(int error);

// Winsock 1.1 blocking hooks. A thread cannot be inside another of its own calls here, so
// WSAIsBlocking() answers FALSE and WSACancelBlockingCall() fails with WSAEINVAL; cancelling a
// call of another thread is closesocket() or shutdown().
BOOL WSAIsBlocking();
int WSACancelBlockingCall();

// ---- Addresses -------------------------------------------------------------------------------

constexpr int AF_UNSPEC = 0;
constexpr int AF_INET = 2;
constexpr int PF_UNSPEC = AF_UNSPEC;
constexpr int PF_INET = AF_INET;

struct in_addr {
    union {
        struct {
            unsigned char s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            unsigned short s_w1, s_w2;
        } S_un_w;
        std::uint32_t S_addr; // network byte order
    } S_un;
};
#define s_addr S_un.S_addr

struct sockaddr {
    unsigned short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    unsigned short sin_port; // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};

using SOCKADDR = sockaddr;
using SOCKADDR_IN = sockaddr_in;
using PSOCKADDR = sockaddr*;
using LPSOCKADDR = sockaddr*;
using IN_ADDR = in_addr;

// Addresses in network byte order, as s_addr holds them.
constexpr std::uint32_t INADDR_ANY = 0x00000000u;
constexpr std::uint32_t INADDR_NONE = 0xFFFFFFFFu;
constexpr std::uint32_t INADDR_BROADCAST = 0xFFFFFFFFu;
// Host byte order, as Winsock defines it: htonl(INADDR_LOOPBACK) is 127.0.0.1.
constexpr std::uint32_t INADDR_LOOPBACK = 0x7F000001u;

constexpr std::uint16_t htons(std::uint16_t v)
{
    return static_cast<std::uint16_t>((v << 8) | (v >> 8));
}
constexpr std::uint16_t ntohs(std::uint16_t v)
{
    return htons(v);
}
constexpr std::uint32_t htonl(std::uint32_t v)
{
    return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}
constexpr std::uint32_t ntohl(std::uint32_t v)
{
    return htonl(v);
}

// Parses the dotted forms "a.b.c.d", "a.b.c", "a.b" and "a" (decimal, 0x hex or 0 octal parts);
// INADDR_NONE when the text is not an address.
std::uint32_t inet_addr(const char* text);
// The dotted form, in a buffer of the calling thread that the next call overwrites.
char* inet_ntoa(in_addr address);

// ---- Name lookup -----------------------------------------------------------------------------

struct hostent {
    char* h_name;       // the canonical name
    char** h_aliases;   // null-terminated list (the name as asked when it differs)
    short h_addrtype;   // AF_INET
    short h_length;     // 4
    char** h_addr_list; // null-terminated list of IPv4 addresses in network byte order
};
#define h_addr h_addr_list[0]
using HOSTENT = hostent;
using LPHOSTENT = hostent*;

// IPv4 addresses of a name (or a dotted address) through the system's resolver. The answer
// lives in a buffer of the calling thread until its next gethostbyname. Null on failure:
// WSAHOST_NOT_FOUND (no such name), WSATRY_AGAIN (the resolver could not answer now),
// WSANO_RECOVERY (the resolver failed), WSANO_DATA (the name has no IPv4 address), WSAEFAULT
// (null name).
hostent* gethostbyname(const char* name);
// The machine's name; WSAEFAULT when it does not fit (with its terminator) into size bytes.
int gethostname(char* name, int size);

// ---- Sockets ---------------------------------------------------------------------------------

constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_IP = 0;
constexpr int IPPROTO_TCP = 6;
constexpr int IPPROTO_UDP = 17;
constexpr int SOMAXCONN = 0x7FFFFFFF; // "as many as the system allows"

// Only AF_INET; protocol 0 or the one that matches the type.
SOCKET socket(int family, int type, int protocol);
int bind(SOCKET s, const sockaddr* address, int length);
int listen(SOCKET s, int backlog);
// address and length may both be null; length is in and out.
SOCKET accept(SOCKET s, sockaddr* address, int* length);
int connect(SOCKET s, const sockaddr* address, int length);
int getsockname(SOCKET s, sockaddr* address, int* length);
int getpeername(SOCKET s, sockaddr* address, int* length);

constexpr int MSG_OOB = 0x1;
constexpr int MSG_PEEK = 0x2;
constexpr int MSG_DONTROUTE = 0x4;

// The number of bytes sent (which may be fewer than asked) or received; recv answers 0 when
// the peer has closed its side of the connection.
int send(SOCKET s, const char* buffer, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);

constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;
int shutdown(SOCKET s, int how);
int closesocket(SOCKET s);

// ioctlsocket commands: FIONBIO (*argument non-zero: calls no longer wait and fail with
// WSAEWOULDBLOCK instead), FIONREAD (*argument := bytes that a recv can take now).
constexpr long FIONBIO = static_cast<long>(0x8004667Eu);
constexpr long FIONREAD = static_cast<long>(0x4004667Fu);
int ioctlsocket(SOCKET s, long command, u_long* argument);

// ---- Options ---------------------------------------------------------------------------------

constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_DEBUG = 0x0001;
constexpr int SO_ACCEPTCONN = 0x0002;
constexpr int SO_REUSEADDR = 0x0004;
constexpr int SO_KEEPALIVE = 0x0008;
constexpr int SO_DONTROUTE = 0x0010;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_LINGER = 0x0080;
constexpr int SO_OOBINLINE = 0x0100;
constexpr int SO_DONTLINGER = ~SO_LINGER;
constexpr int SO_SNDBUF = 0x1001;
constexpr int SO_RCVBUF = 0x1002;
constexpr int SO_SNDTIMEO = 0x1005;
constexpr int SO_RCVTIMEO = 0x1006;
constexpr int SO_ERROR = 0x1007;
constexpr int SO_TYPE = 0x1008;
constexpr int TCP_NODELAY = 0x0001; // level IPPROTO_TCP

struct linger {
    unsigned short l_onoff;  // non-zero: close waits (or resets with l_linger 0)
    unsigned short l_linger; // seconds
};
using LINGER = linger;

// Values are int-sized (BOOL or a number; the time-outs a DWORD of milliseconds), except
// SO_LINGER (struct linger). SO_DONTLINGER takes a BOOL that turns lingering off. SO_ERROR
// answers the pending WSA error number and clears it. Unknown options: WSAENOPROTOOPT; a value
// too small for the option: WSAEFAULT.
int setsockopt(SOCKET s, int level, int option, const char* value, int length);
int getsockopt(SOCKET s, int level, int option, char* value, int* length);

// ---- select ----------------------------------------------------------------------------------

#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define FD_SETSIZE 64

struct WinsockFdSet {
    unsigned int fd_count;
    SOCKET fd_array[FD_SETSIZE];
};
#define fd_set WinsockFdSet

inline void WinsockFdZero(WinsockFdSet* set)
{
    set->fd_count = 0;
}
inline int WinsockFdIsSet(SOCKET s, const WinsockFdSet* set)
{
    for (unsigned int i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] == s)
            return 1;
    }
    return 0;
}
// A socket that is already in the set, or a full set, leaves it as it is.
inline void WinsockFdSetAdd(SOCKET s, WinsockFdSet* set)
{
    if (!WinsockFdIsSet(s, set) && set->fd_count < FD_SETSIZE)
        set->fd_array[set->fd_count++] = s;
}
inline void WinsockFdClear(SOCKET s, WinsockFdSet* set)
{
    for (unsigned int i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] == s) {
            set->fd_array[i] = set->fd_array[--set->fd_count];
            return;
        }
    }
}
#define FD_ZERO(set) WinsockFdZero(set)
#define FD_ISSET(s, set) WinsockFdIsSet((s), (set))
#define FD_SET(s, set) WinsockFdSetAdd((s), (set))
#define FD_CLR(s, set) WinsockFdClear((s), (set))

// Waits until a socket of readSet can be read (data, a connection to accept, or the peer's
// close), one of writeSet can be written (or its non-blocking connect has completed), or one of
// exceptSet has urgent data or a failed non-blocking connect; each set is then reduced to its
// ready sockets. nfds is ignored. A null timeout waits for ever. Answers the number of ready
// sockets, 0 on time-out; WSAEINVAL when every set is empty or null. A call whose three sets
// are all written as null pointers reaches the C library's select() instead (its overload fits
// better); that one only waits out the time-out, which is all such a call can mean.
int select(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout);

// ---- Error numbers ---------------------------------------------------------------------------

constexpr int WSABASEERR = 10000;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAENOTEMPTY = 10066;
constexpr int WSAEPROCLIM = 10067;
constexpr int WSAEUSERS = 10068;
constexpr int WSAEDQUOT = 10069;
constexpr int WSAESTALE = 10070;
constexpr int WSAEREMOTE = 10071;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAEDISCON = 10101;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;
constexpr int WSANO_ADDRESS = WSANO_DATA;

// A short English text for a WSA error number; null for a number that is not one.
const char* WinsockErrorText(int error);
