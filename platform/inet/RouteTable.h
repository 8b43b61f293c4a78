#pragma once
// Reading the kernel's routing tables as /proc/net/route and /proc/net/ipv6_route show them.

#include <set>
#include <string>

namespace qv::inet::detail {

// True when the tables hold a usable route (up, not a reject route) through one of the given
// interfaces that leads beyond the machine itself: IPv6 routes to the machine's own addresses,
// to link-local and to multicast destinations do not count.
// ipv4Table: the text of /proc/net/route; ipv6Table: the text of /proc/net/ipv6_route.
bool HasRouteThrough(const std::string& ipv4Table, const std::string& ipv6Table,
                     const std::set<std::string>& interfaces);

} // namespace qv::inet::detail
