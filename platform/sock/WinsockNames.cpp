// Name lookup and address texts: gethostbyname, gethostname, inet_addr, inet_ntoa.

#include "platform/sock/PosixSocket.h"
#include "platform/sock/WinsockPrivate.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The answer of the thread's last gethostbyname, which the returned hostent points into.
struct HostAnswer {
    std::string name;
    std::string alias;
    std::vector<std::uint32_t> addresses;
    std::vector<char*> addressPointers;
    std::vector<char*> aliasPointers;
    hostent entry{};
};

thread_local HostAnswer t_answer;
thread_local char t_dotted[16];

hostent* Fill(HostAnswer& a, const char* askedName)
{
    a.addressPointers.clear();
    for (std::uint32_t& address : a.addresses)
        a.addressPointers.push_back(reinterpret_cast<char*>(&address));
    a.addressPointers.push_back(nullptr);
    a.alias = askedName;
    a.aliasPointers.clear();
    if (a.alias != a.name)
        a.aliasPointers.push_back(a.alias.data());
    a.aliasPointers.push_back(nullptr);
    a.entry.h_name = a.name.data();
    a.entry.h_aliases = a.aliasPointers.data();
    a.entry.h_addrtype = AF_INET;
    a.entry.h_length = 4;
    a.entry.h_addr_list = a.addressPointers.data();
    return &a.entry;
}

int LookupError(qv::sock::posix::Lookup result, int savedErrno)
{
    using qv::sock::posix::Lookup;
    switch (result) {
    case Lookup::Found: return 0;
    case Lookup::NotFound: return WSAHOST_NOT_FOUND;
    case Lookup::TryAgain: return WSATRY_AGAIN;
    case Lookup::NoData: return WSANO_DATA;
    case Lookup::NoMemory: return WSAENOBUFS;
    case Lookup::SystemError: return qv::sock::WsaErrorFromErrno(savedErrno);
    case Lookup::NoRecovery: break;
    }
    return WSANO_RECOVERY;
}

} // namespace

hostent* gethostbyname(const char* name)
{
    if (!qv::sock::WinsockReady())
        return nullptr;
    if (!name) {
        WSASetLastError(WSAEFAULT);
        return nullptr;
    }
    // The empty name means this machine, as in Winsock.
    std::string asked = name;
    if (asked.empty()) {
        char host[256] = {};
        if (qv::sock::posix::HostName(host, sizeof host) == 0)
            asked = host;
    }
    HostAnswer& a = t_answer;
    qv::sock::posix::Lookup result = qv::sock::posix::ResolveIPv4(asked.c_str(), &a.name, &a.addresses);
    int error = LookupError(result, errno);
    if (error != 0) {
        WSASetLastError(error);
        return nullptr;
    }
    return Fill(a, asked.c_str());
}

int gethostname(char* name, int size)
{
    if (!qv::sock::WinsockReady())
        return SOCKET_ERROR;
    if (!name || size <= 0)
        return qv::sock::Fail(WSAEFAULT);
    char host[256] = {};
    if (qv::sock::posix::HostName(host, sizeof host) != 0)
        return qv::sock::Fail(qv::sock::WsaErrorFromErrno(errno));
    std::size_t length = std::strlen(host);
    if (length + 1 > static_cast<std::size_t>(size))
        return qv::sock::Fail(WSAEFAULT);
    std::memcpy(name, host, length + 1);
    return 0;
}

std::uint32_t inet_addr(const char* text)
{
    std::uint32_t address = 0;
    if (!text || !*text || !qv::sock::posix::ParseIPv4(text, &address))
        return INADDR_NONE;
    return address;
}

char* inet_ntoa(in_addr address)
{
    const in_addr& a = address;
    std::snprintf(t_dotted, sizeof t_dotted, "%u.%u.%u.%u", a.S_un.S_un_b.s_b1, a.S_un.S_un_b.s_b2,
                  a.S_un.S_un_b.s_b3, a.S_un.S_un_b.s_b4);
    return t_dotted;
}
