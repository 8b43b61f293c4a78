#include "localpop/tests/LoopbackPair.h"

#include <gtest/gtest.h>

namespace qv::test {

LoopbackPair::LoopbackPair()
{
    WinsockSocket listener;
    EXPECT_TRUE(listener.Create(0, SOCK_STREAM, "127.0.0.1"));
    EXPECT_TRUE(listener.Listen(1));
    sockaddr_in address{};
    int length = sizeof address;
    getsockname(listener.Handle(), reinterpret_cast<sockaddr*>(&address), &length);
    client.SetTimeout(5000);
    EXPECT_TRUE(client.Create());
    EXPECT_TRUE(client.ConnectTo("127.0.0.1", ntohs(address.sin_port))) << client.LastError() << " port " << ntohs(address.sin_port);
    WinsockSocket accepted;
    EXPECT_TRUE(listener.Accept(accepted));
    serverHandle = accepted.Detach();
}

void LoopbackPair::Send(const std::string& text)
{
    EXPECT_EQ(client.SendAll(text.data(), static_cast<int>(text.size())), static_cast<int>(text.size()));
}

std::string LoopbackPair::ReceiveUntil(const std::string& ending)
{
    std::string received;
    char buffer[4096];
    while (!received.ends_with(ending)) {
        int n = client.Receive(buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

std::string LoopbackPair::ReceiveAll()
{
    std::string received;
    char buffer[4096];
    for (;;) {
        int n = client.Receive(buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

} // namespace qv::test
