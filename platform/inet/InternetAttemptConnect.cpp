// The connectivity check: an interface beyond loopback that is up and has an address, and a
// route through it. Nothing is sent on the network.

#include "platform/inet/InternetAttemptConnect.h"

#include "platform/inet/RouteTable.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

bool IsLinkLocal(const in6_addr& a)
{
    return a.s6_addr[0] == 0xfe && (a.s6_addr[1] & 0xc0) == 0x80; // fe80::/10
}

// The names of the interfaces other than loopback that are up and running and have an IPv4
// address or an IPv6 address beyond the link.
std::set<std::string> ConnectedInterfaces()
{
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return names;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        const unsigned needed = IFF_UP | IFF_RUNNING;
        if (!i->ifa_addr || !i->ifa_name || (i->ifa_flags & needed) != needed || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        if (i->ifa_addr->sa_family == AF_INET)
            names.insert(i->ifa_name);
        else if (i->ifa_addr->sa_family == AF_INET6 &&
                 !IsLinkLocal(reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr))
            names.insert(i->ifa_name);
    }
    freeifaddrs(list);
    return names;
}

std::string ReadAll(const char* path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

DWORD InternetAttemptConnect(DWORD)
{
    std::set<std::string> interfaces = ConnectedInterfaces();
    if (!interfaces.empty() &&
        qv::inet::detail::HasRouteThrough(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"), interfaces))
        return ERROR_SUCCESS;
    return ERROR_INTERNET_DISCONNECTED;
}
