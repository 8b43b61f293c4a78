// WSAStartup / WSACleanup: a process-wide count of the callers that started the layer.

#include "platform/sock/SocketTable.h"
#include "platform/sock/WinsockPrivate.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> g_startups{0};

constexpr BYTE LowByte(WORD w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HighByte(WORD w) { return static_cast<BYTE>(w >> 8); }

void Describe(WSADATA* data)
{
    std::memset(data, 0, sizeof *data);
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "Quorvex sockets over POSIX");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxSockets = 0x7FFF;
    data->iMaxUdpDg = 65467;
}

} // namespace

int WSAStartup(WORD versionRequested, WSADATA* data)
{
    if (!data)
        return WSAEFAULT;
    Describe(data);
    BYTE major = LowByte(versionRequested);
    BYTE minor = HighByte(versionRequested);
    if (major < 1) {
        data->wVersion = MAKEWORD(2, 2);
        return WSAVERNOTSUPPORTED;
    }
    bool aboveHighest = major > 2 || (major == 2 && minor > 2);
    data->wVersion = aboveHighest ? MAKEWORD(2, 2) : versionRequested;
    ++g_startups;
    return 0;
}

int WSACleanup()
{
    int n = g_startups.load();
    while (n > 0 && !g_startups.compare_exchange_weak(n, n - 1)) {
    }
    if (n <= 0)
        return qv::sock::Fail(WSANOTINITIALISED);
    return 0;
}

BOOL WSAIsBlocking()
{
    return FALSE;
}

int WSACancelBlockingCall()
{
    if (!qv::sock::WinsockReady())
        return SOCKET_ERROR;
    return qv::sock::Fail(WSAEINVAL);
}

namespace qv::sock {

bool WinsockReady()
{
    if (g_startups.load() > 0)
        return true;
    WSASetLastError(WSANOTINITIALISED);
    return false;
}

bool ReadySocket(SOCKET s)
{
    if (!WinsockReady())
        return false;
    if (SocketTable::Instance().Contains(s))
        return true;
    WSASetLastError(WSAENOTSOCK);
    return false;
}

} // namespace qv::sock
