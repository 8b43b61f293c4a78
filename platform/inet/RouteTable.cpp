#include "platform/inet/RouteTable.h"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

namespace qv::inet::detail {

namespace {

// Route flags as the kernel writes them (hex) in both tables.
constexpr std::uint32_t kRouteUp = 0x0001;
constexpr std::uint32_t kRouteReject = 0x0200;
constexpr std::uint32_t kRouteLocal = 0x80000000u; // IPv6: a route to one of our own addresses

std::vector<std::string> Fields(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> fields;
    std::string f;
    while (in >> f)
        fields.push_back(f);
    return fields;
}

bool ParseHex(const std::string& text, std::uint32_t* value)
{
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(text.data(), last, *value, 16);
    return ec == std::errc() && end == last;
}

bool Usable(std::uint32_t flags)
{
    return (flags & kRouteUp) && !(flags & kRouteReject);
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT (a header line first).
bool HasIpv4Route(const std::string& table, const std::set<std::string>& interfaces)
{
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        auto f = Fields(line);
        std::uint32_t flags = 0;
        if (f.size() < 4 || !ParseHex(f[3], &flags)) // also skips the header line
            continue;
        if (Usable(flags) && interfaces.count(f[0]))
            return true;
    }
    return false;
}

// Destination PrefixLength Source PrefixLength NextHop Metric RefCnt Use Flags Iface.
bool HasIpv6Route(const std::string& table, const std::set<std::string>& interfaces)
{
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        auto f = Fields(line);
        std::uint32_t flags = 0;
        if (f.size() < 10 || f[0].size() != 32 || !ParseHex(f[8], &flags))
            continue;
        if (!Usable(flags) || (flags & kRouteLocal) || !interfaces.count(f[9]))
            continue;
        const std::string& dest = f[0];
        bool multicast = dest.compare(0, 2, "ff") == 0;
        bool linkLocal = dest.compare(0, 2, "fe") == 0 && dest[2] >= '8' && dest[2] <= 'b';
        if (!multicast && !linkLocal)
            return true;
    }
    return false;
}

} // namespace

bool HasRouteThrough(const std::string& ipv4Table, const std::string& ipv6Table,
                     const std::set<std::string>& interfaces)
{
    if (interfaces.empty())
        return false;
    return HasIpv4Route(ipv4Table, interfaces) || HasIpv6Route(ipv6Table, interfaces);
}

} // namespace qv::inet::detail
