#include "platform/inet/RouteTable.h"

#include <gtest/gtest.h>

namespace {

using qv::inet::detail::HasRouteThrough;

const char* kIpv4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

std::string Ipv4(const std::string& rows)
{
    return kIpv4Header + rows;
}

// Rows as the kernel writes them (this machine's tables, and variations of them).
const char* kIpv4Default = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
const char* kIpv4Subnet = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
const char* kIpv4DefaultDown = "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
const char* kIpv4Reject = "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n";

const char* kIpv6Default =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
const char* kIpv6Global =
    "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n";
const char* kIpv6LinkLocal =
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n";
const char* kIpv6Multicast =
    "ff000000000000000000000000000000 08 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000003 00000000 00000001     eth0\n";
const char* kIpv6OwnAddress =
    "fd000000000000000000000000000002 80 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000000 00000003 00000000 80200001     eth0\n";
const char* kIpv6LoopbackUnreachable =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

TEST(RouteTable, FindsRoutesBeyondTheMachine)
{
    struct Row {
        const char* label;
        std::string ipv4;
        std::string ipv6;
        std::set<std::string> interfaces;
        bool expected;
    } rows[] = {
        {"default route", Ipv4(kIpv4Default), "", {"eth0"}, true},
        {"subnet route only", Ipv4(kIpv4Subnet), "", {"eth0"}, true},
        {"route through another interface", Ipv4(kIpv4Default), "", {"wlan0"}, false},
        {"no usable interface", Ipv4(kIpv4Default), kIpv6Default, {}, false},
        {"route not up", Ipv4(kIpv4DefaultDown), "", {"eth0"}, false},
        {"reject route", Ipv4(kIpv4Reject), "", {"eth0"}, false},
        {"header only", Ipv4(""), "", {"eth0"}, false},
        {"IPv6 default route", Ipv4(""), kIpv6Default, {"eth0"}, true},
        {"IPv6 global prefix", "", kIpv6Global, {"eth0"}, true},
        {"IPv6 link-local, multicast and own address only", "",
         std::string(kIpv6LinkLocal) + kIpv6Multicast + kIpv6OwnAddress, {"eth0"}, false},
        {"IPv6 unreachable default on loopback", "", kIpv6LoopbackUnreachable, {"eth0"}, false},
        {"garbage", "eth0 zz\n\n", "short line eth0\n", {"eth0"}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HasRouteThrough(row.ipv4, row.ipv6, row.interfaces), row.expected) << row.label;
}

} // namespace
