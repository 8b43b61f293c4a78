#include "platform/sock/Winsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

sockaddr_in Loopback(unsigned short port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    return a;
}

const sockaddr* Sa(const sockaddr_in& a)
{
    return reinterpret_cast<const sockaddr*>(&a);
}

// Runs call on another thread and returns once that thread is about to make it, plus a
// moment for it to start waiting: a cancel after this finds the call waiting.
template <typename Call>
auto StartWaiting(Call call)
{
    auto started = std::make_shared<std::promise<void>>();
    auto result = std::async(std::launch::async, [started, call] {
        started->set_value();
        return call();
    });
    started->get_future().wait();
    std::this_thread::sleep_for(milliseconds(200));
    return result;
}

class WinsockTest : public testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override { WSACleanup(); }

    // A listening socket on 127.0.0.1 and a free port.
    SOCKET Listener(int backlog = 5)
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        sockaddr_in a = Loopback(0);
        EXPECT_EQ(bind(s, Sa(a), sizeof a), 0);
        EXPECT_EQ(listen(s, backlog), 0);
        return s;
    }
    static unsigned short PortOf(SOCKET s)
    {
        sockaddr_in a{};
        int length = sizeof a;
        EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &length), 0);
        return ntohs(a.sin_port);
    }
    static SOCKET ConnectTo(unsigned short port)
    {
        SOCKET c = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = Loopback(port);
        EXPECT_EQ(connect(c, Sa(a), sizeof a), 0) << WSAGetLastError();
        return c;
    }
    // A connected pair: the client end and the accepted end.
    void Pair(SOCKET* client, SOCKET* server)
    {
        SOCKET l = Listener();
        *client = ConnectTo(PortOf(l));
        *server = accept(l, nullptr, nullptr);
        ASSERT_NE(*server, INVALID_SOCKET);
        closesocket(l);
    }
    static void SetTimeout(SOCKET s, int option, DWORD ms)
    {
        ASSERT_EQ(setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&ms), sizeof ms), 0);
    }
};

TEST(WinsockStartupTest, CallsFailUntilStartedAndVersionsAreReported)
{
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(gethostbyname("localhost"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);

    struct Row {
        WORD asked;
        int result;
        WORD reported;
    } rows[] = {
        {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
        {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
        {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
        {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, MAKEWORD(2, 2)},
    };
    int started = 0;
    for (const Row& r : rows) {
        WSADATA data;
        EXPECT_EQ(WSAStartup(r.asked, &data), r.result) << r.asked;
        EXPECT_EQ(data.wVersion, r.reported) << r.asked;
        EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
        started += r.result == 0;
    }
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), nullptr), WSAEFAULT);
    for (int i = 0; i < started; ++i)
        EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST_F(WinsockTest, LoopbackEchoAndOrderlyClose)
{
    SOCKET l = Listener();
    SOCKET c = ConnectTo(PortOf(l));
    sockaddr_in peer{};
    int length = sizeof peer;
    SOCKET s = accept(l, reinterpret_cast<sockaddr*>(&peer), &length);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(length, static_cast<int>(sizeof peer));
    EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.1");

    const char hello[] = "USER alice\r\n";
    ASSERT_EQ(send(c, hello, static_cast<int>(std::strlen(hello)), 0), static_cast<int>(std::strlen(hello)));
    char buffer[64] = {};
    int n = recv(s, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    ASSERT_EQ(send(s, buffer, n, 0), n);
    std::string echoed;
    while (echoed.size() < std::strlen(hello)) {
        int m = recv(c, buffer, sizeof buffer, 0);
        ASSERT_GT(m, 0);
        echoed.append(buffer, static_cast<std::size_t>(m));
    }
    EXPECT_EQ(echoed, hello);

    // The peer's orderly close reads as 0 bytes, not as an error.
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(recv(c, buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(closesocket(c), 0);
    EXPECT_EQ(closesocket(l), 0);
    EXPECT_EQ(closesocket(c), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(WinsockTest, ConnectErrorsCarryWinsockNumbers)
{
    // A bound socket that does not listen: its port refuses connections and stays ours.
    SOCKET holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any = Loopback(0);
    ASSERT_EQ(bind(holder, Sa(any), sizeof any), 0);
    SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target = Loopback(PortOf(holder));
    EXPECT_EQ(connect(c, Sa(target), sizeof target), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNREFUSED));

    // Binding the same port again is refused as in use.
    SOCKET again = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(bind(again, Sa(target), sizeof target), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);

    EXPECT_EQ(connect(c, nullptr, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(recv(12345, nullptr, 0, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, IPPROTO_UDP), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEPROTONOSUPPORT);
    closesocket(again);
    closesocket(c);
    closesocket(holder);
}

TEST_F(WinsockTest, NameLookup)
{
    hostent* h = gethostbyname("localhost");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    ASSERT_NE(h->h_addr, nullptr);
    EXPECT_EQ(reinterpret_cast<in_addr*>(h->h_addr)->s_addr, htonl(INADDR_LOOPBACK));

    h = gethostbyname("127.0.0.2");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(inet_ntoa(*reinterpret_cast<in_addr*>(h->h_addr_list[0])), "127.0.0.2");
    EXPECT_EQ(h->h_addr_list[1], nullptr);

    // RFC 6761: names under .invalid never exist.
    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_EQ(gethostbyname(nullptr), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

    char name[256];
    EXPECT_EQ(gethostname(name, static_cast<int>(sizeof name)), 0);
    EXPECT_GT(std::strlen(name), 0u);
    EXPECT_EQ(gethostname(name, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

TEST_F(WinsockTest, DottedAddresses)
{
    struct Row {
        const char* text;
        std::uint32_t hostOrder; // INADDR_NONE for a text that is not an address
    } rows[] = {
        {"127.0.0.1", 0x7F000001u}, {"10.1.2.3", 0x0A010203u}, {"1.2.3", 0x01020003u},
        {"0x7f.1", 0x7F000001u},    {"255.255.255.254", 0xFFFFFFFEu}, {"", INADDR_NONE},
        {"256.1.1.1", INADDR_NONE}, {"mail.example.com", INADDR_NONE}, {"1.2.3.4.5", INADDR_NONE},
    };
    for (const Row& r : rows) {
        std::uint32_t expected = r.hostOrder == INADDR_NONE ? INADDR_NONE : htonl(r.hostOrder);
        EXPECT_EQ(inet_addr(r.text), expected) << r.text;
    }
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
    in_addr a{};
    a.s_addr = htonl(0xC0A80001u);
    EXPECT_STREQ(inet_ntoa(a), "192.168.0.1");
    EXPECT_EQ(a.S_un.S_un_b.s_b1, 192);
    EXPECT_EQ(htons(0x1234), 0x3412);
    EXPECT_EQ(ntohl(htonl(0x01020304u)), 0x01020304u);
}

TEST_F(WinsockTest, ReceiveTimeOutReportsTimedOut)
{
    SOCKET c, s;
    Pair(&c, &s);
    SetTimeout(s, SO_RCVTIMEO, 200);
    DWORD ms = 0;
    int length = sizeof ms;
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&ms), &length), 0);
    EXPECT_EQ(ms, 200u);
    char buffer[16];
    auto start = Clock::now();
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_GE(Clock::now() - start, milliseconds(150));
    // The connection is still usable afterwards.
    ASSERT_EQ(send(c, "x", 1, 0), 1);
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 1);
    closesocket(c);
    closesocket(s);
}

// A receive waiting in one thread ends within a second of a cancel from another thread, with
// an error that is not the peer's orderly close.
TEST_F(WinsockTest, CancelEndsWaitingReceive)
{
    struct Row {
        const char* label;
        int (*cancel)(SOCKET);
        int expected;
    } rows[] = {
        {"shutdown", [](SOCKET s) { return shutdown(s, SD_BOTH); }, WSAESHUTDOWN},
        {"closesocket", [](SOCKET s) { return closesocket(s); }, WSAEINTR},
    };
    for (const Row& r : rows) {
        SOCKET c, s;
        Pair(&c, &s);
        auto waiting = StartWaiting([s] {
            char buffer[16];
            int n = recv(s, buffer, sizeof buffer, 0);
            return std::make_pair(n, WSAGetLastError());
        });
        ASSERT_EQ(waiting.wait_for(milliseconds(0)), std::future_status::timeout) << r.label;
        auto start = Clock::now();
        EXPECT_EQ(r.cancel(s), 0) << r.label;
        ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready) << r.label;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        auto [n, error] = waiting.get();
        EXPECT_EQ(n, SOCKET_ERROR) << r.label;
        EXPECT_EQ(error, r.expected) << r.label;
        closesocket(s);
        closesocket(c);
    }
}

TEST_F(WinsockTest, CloseEndsWaitingAccept)
{
    SOCKET l = Listener();
    auto waiting = StartWaiting([l] {
        SOCKET s = accept(l, nullptr, nullptr);
        return std::make_pair(s, WSAGetLastError());
    });
    ASSERT_EQ(waiting.wait_for(milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(closesocket(l), 0);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    auto [s, error] = waiting.get();
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(error, WSAEINTR);
}

// A listener with a full queue drops further connection requests, so a connect to it waits:
// the send time-out bounds it, and a cancel from another thread ends it.
TEST_F(WinsockTest, WaitingConnectEndsOnTimeOutOrCancel)
{
    SOCKET l = Listener(0);
    unsigned short port = PortOf(l);
    SOCKET first = ConnectTo(port); // fills the queue
    sockaddr_in target = Loopback(port);

    SOCKET timed = socket(AF_INET, SOCK_STREAM, 0);
    SetTimeout(timed, SO_SNDTIMEO, 300);
    EXPECT_EQ(connect(timed, Sa(target), sizeof target), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);

    SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
    auto waiting = StartWaiting([c, target] {
        int rc = connect(c, Sa(target), sizeof target);
        return std::make_pair(rc, WSAGetLastError());
    });
    ASSERT_EQ(waiting.wait_for(milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(shutdown(c, SD_BOTH), 0);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    auto [rc, error] = waiting.get();
    EXPECT_EQ(rc, SOCKET_ERROR);
    EXPECT_EQ(error, WSAEINTR);
    for (SOCKET s : {c, timed, first, l})
        closesocket(s);
}

TEST_F(WinsockTest, SelectReportsReadyAndWaitsOut)
{
    SOCKET l = Listener();
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(l, &readable);
    FD_SET(l, &readable); // a second add leaves the set as it is
    EXPECT_EQ(readable.fd_count, 1u);
    timeval none{0, 0};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &none), 0);
    EXPECT_EQ(readable.fd_count, 0u);

    SOCKET c = ConnectTo(PortOf(l));
    FD_SET(l, &readable);
    timeval second{1, 0};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &second), 1); // a connection to accept
    EXPECT_TRUE(FD_ISSET(l, &readable));
    SOCKET s = accept(l, nullptr, nullptr);

    fd_set read2, write2;
    FD_ZERO(&read2);
    FD_ZERO(&write2);
    FD_SET(s, &read2);
    FD_SET(c, &write2);
    timeval shortWait{0, 100000};
    auto start = Clock::now();
    EXPECT_EQ(select(0, &read2, &write2, nullptr, &shortWait), 1); // c writable, s not readable
    EXPECT_LT(Clock::now() - start, milliseconds(100));
    EXPECT_FALSE(FD_ISSET(s, &read2));
    EXPECT_TRUE(FD_ISSET(c, &write2));

    ASSERT_EQ(send(c, "abc", 3, 0), 3);
    FD_SET(s, &read2);
    EXPECT_EQ(select(0, &read2, nullptr, nullptr, nullptr), 1);
    u_long pending = 0;
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 3u);
    FD_CLR(s, &read2);
    EXPECT_EQ(read2.fd_count, 0u);

    fd_set empty;
    FD_ZERO(&empty);
    EXPECT_EQ(select(0, &empty, nullptr, nullptr, &none), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    for (SOCKET x : {c, s, l})
        closesocket(x);
}

TEST_F(WinsockTest, NonBlockingCallsSayWouldBlock)
{
    SOCKET l = Listener();
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(l, FIONBIO, &on), 0);
    EXPECT_EQ(accept(l, nullptr, nullptr), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(ioctlsocket(c, FIONBIO, &on), 0);
    sockaddr_in target = Loopback(PortOf(l));
    int rc = connect(c, Sa(target), sizeof target);
    if (rc == SOCKET_ERROR) {
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(c, &writable);
        timeval second{1, 0};
        EXPECT_EQ(select(0, nullptr, &writable, nullptr, &second), 1);
    }
    int error = -1, length = sizeof error;
    EXPECT_EQ(getsockopt(c, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length), 0);
    EXPECT_EQ(error, 0);
    char buffer[4];
    EXPECT_EQ(recv(c, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    closesocket(c);
    closesocket(l);
}

TEST_F(WinsockTest, NonBlockingConnectToClosedPortFailsInExceptionSet)
{
    SOCKET holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any = Loopback(0);
    ASSERT_EQ(bind(holder, Sa(any), sizeof any), 0);
    SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(c, FIONBIO, &on), 0);
    sockaddr_in target = Loopback(PortOf(holder));
    int rc = connect(c, Sa(target), sizeof target);
    int error = WSAGetLastError();
    if (rc == SOCKET_ERROR && error == WSAEWOULDBLOCK) {
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(c, &writable);
        FD_SET(c, &failed);
        timeval second{1, 0};
        EXPECT_EQ(select(0, nullptr, &writable, &failed, &second), 1);
        EXPECT_TRUE(FD_ISSET(c, &failed));
        EXPECT_FALSE(FD_ISSET(c, &writable));
        int length = sizeof error;
        EXPECT_EQ(getsockopt(c, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length), 0);
    }
    EXPECT_EQ(error, WSAECONNREFUSED);
    closesocket(c);
    closesocket(holder);
}

TEST_F(WinsockTest, SendToClosedPeerFailsWithoutSignal)
{
    SOCKET c, s;
    Pair(&c, &s);
    linger abort{1, 0}; // close with a reset
    ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort), 0);
    closesocket(s);
    std::this_thread::sleep_for(milliseconds(50));
    const std::string block(4096, 'x');
    int rc = 0;
    for (int i = 0; i < 100 && rc != SOCKET_ERROR; ++i)
        rc = send(c, block.data(), static_cast<int>(block.size()), 0);
    EXPECT_EQ(rc, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);

    // After our own shutdown of sending, a send says so.
    SOCKET c2, s2;
    Pair(&c2, &s2);
    ASSERT_EQ(shutdown(c2, SD_SEND), 0);
    EXPECT_EQ(send(c2, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
    char buffer[4];
    EXPECT_EQ(recv(s2, buffer, sizeof buffer, 0), 0);
    for (SOCKET x : {c, c2, s2})
        closesocket(x);
}

TEST_F(WinsockTest, OptionsRoundTrip)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    BOOL on = TRUE;
    ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on), 0);
    int value = 0, length = sizeof value;
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&value), &length), 0);
    EXPECT_NE(value, 0);
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&value), &length), 0);
    EXPECT_EQ(value, SOCK_STREAM);

    linger l{1, 7};
    ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l), 0);
    linger back{};
    length = sizeof back;
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&back), &length), 0);
    EXPECT_EQ(back.l_onoff, 1);
    EXPECT_EQ(back.l_linger, 7);
    ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_DONTLINGER, reinterpret_cast<const char*>(&on), sizeof on), 0);
    length = sizeof back;
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&back), &length), 0);
    EXPECT_EQ(back.l_onoff, 0);

    DWORD ms = 1500;
    ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms), 0);
    ms = 0;
    length = sizeof ms;
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<char*>(&ms), &length), 0);
    EXPECT_EQ(ms, 1500u);

    EXPECT_EQ(setsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<const char*>(&on), sizeof on), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&on), 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(ioctlsocket(s, 0x1234, reinterpret_cast<u_long*>(&value)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    closesocket(s);
}

TEST(WinsockErrorTextTest, KnownNumbersHaveTexts)
{
    for (int code : {WSAEINTR, WSAEWOULDBLOCK, WSAECONNREFUSED, WSAETIMEDOUT, WSAHOST_NOT_FOUND, WSANO_DATA})
        EXPECT_NE(WinsockErrorText(code), nullptr) << code;
    EXPECT_EQ(WinsockErrorText(12345), nullptr);
    EXPECT_EQ(WinsockErrorText(0), nullptr);
}

} // namespace
