// The local POP3 server against clients that try what a mail program never does: guessing
// passwords, retrieving a large message on many connections and reading it slowly, opening
// more connections than a mail program needs. And sizes that a client checks.

#include "localpop/PopProxyLog.h"
#include "localpop/tests/PopTestClient.h"
#include "localpop/tests/ServerTestSupport.h"
#include "mailstore/CNamedLogFile.h"
#include "platform/sync/Sync.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/MessageCodec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qv::test::PopTestClient;
using qv::test::ServerTest;

const std::string kBadLogon = "-ERR Invalid user ID or password, please try again.\r\n";

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The process's resident size in kB (VmRSS).
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

TEST_F(ServerTest, PasswordGuessingIsLoggedAndCutOffAfterThreeRefusals)
{
    StoreMessage("Subject: hello\r\n\r\nbody\r\n");
    qv::popdepot::ServerLimits limits;
    limits.firstLogonDelay = std::chrono::milliseconds(5); // the delay's growth is LogonThrottle's test
    StartServer(limits);
    PopTestClient guesser(port);
    EXPECT_EQ(guesser.Command("USER mallory"), "+OK Please send PASS command.\r\n");
    EXPECT_EQ(guesser.Command("PASS guess-one"), kBadLogon);
    EXPECT_EQ(guesser.Command("PASS guess-two"), kBadLogon);
    EXPECT_EQ(guesser.Command("PASS guess-three"), kBadLogon);
    EXPECT_TRUE(guesser.ServerCloses()); // no fourth guess

    // The log of this test program (the module's writer keeps the path it was made with).
    std::string log = qv::test::ReadFile(qv::popdepot::PopProxyLog().GetPath());
    EXPECT_EQ(Count(log, "Warning    Pop Proxy\tLog-on refused for the user \"mallory\""), 3u) << log;
    EXPECT_EQ(Count(log, "Warning    Pop Proxy\tClosing the connection after 3 refused log-ons"), 1u) << log;
    EXPECT_EQ(log.find("guess-"), std::string::npos);

    // The user's own mail program still logs on.
    PopTestClient mailProgram(port);
    EXPECT_TRUE(mailProgram.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(mailProgram.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
}

TEST_F(ServerTest, SlowReadersOfALargeMessageDoNotGrowTheServer)
{
    // 40 MB, with stuffed lines among them.
    std::string text = "Subject: large\r\n\r\n";
    for (int i = 0; text.size() < 40u * 1024 * 1024; ++i)
        text += (i % 50 == 7 ? "." : "") + std::string("line of the large message number ") + std::to_string(i) + "\r\n";
    const std::size_t octets = text.size();
    StoreFile(qv::msg::StuffMessage(text));
    text = std::string(); // not part of what is measured
    StartServer();

    constexpr int kReaders = 5;
    std::vector<std::unique_ptr<PopTestClient>> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<PopTestClient>(port));
        ASSERT_TRUE(readers.back()->LogOn(qv::test::kUser, qv::test::kPassword));
        EXPECT_EQ(readers.back()->Command("LIST 1"), "+OK 1 " + std::to_string(octets) + "\r\n");
    }
    const long before = ResidentKb();
    // Each asks for the message and reads only its status line: the server is held up sending.
    for (auto& reader : readers)
        EXPECT_EQ(reader->Command("RETR 1"), "+OK\r\n");
    Sleep(300);
    const long during = ResidentKb();
    // Holding the message would take 40 MB per connection; pieces take a few hundred kB.
    EXPECT_LT(during - before, 16 * 1024) << "before " << before << " kB, during " << during << " kB";

    // And every reader gets the whole message.
    for (auto& reader : readers)
        EXPECT_EQ(reader->ReadMultiLineOctets(), static_cast<long long>(octets));
}

TEST_F(ServerTest, ConnectionsBeyondTheLimitAreRefused)
{
    qv::popdepot::ServerLimits limits;
    limits.maxConnections = 2;
    StartServer(limits);
    PopTestClient first(port), second(port);
    ASSERT_TRUE(first.LogOn(qv::test::kUser, qv::test::kPassword));
    ASSERT_TRUE(second.LogOn(qv::test::kUser, qv::test::kPassword));
    PopTestClient third(port);
    EXPECT_EQ(third.Greeting(), "-ERR Too many connections; try again later.\r\n");
    EXPECT_TRUE(third.ServerCloses());
    EXPECT_EQ(first.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
    EXPECT_TRUE(first.ServerCloses());
    // A place is free again once the first connection's thread has ended.
    bool served = false;
    for (int i = 0; i < 100 && !served; ++i) {
        PopTestClient next(port);
        served = next.Greeting() == "+OK POP3 server ready.\r\n";
        if (!served)
            Sleep(20);
    }
    EXPECT_TRUE(served);
}

TEST_F(ServerTest, ListStatAndRetrAgreeOnEverySize)
{
    StoreMessage("Subject: one\r\n\r\nLine 1\r\n.dot line\r\n..two dots\r\n.\r\nLast\r\n");
    StoreMessage("Subject: two\r\n\r\n");
    StoreFile("Subject: three\r\n\r\nno end line"); // a damaged file: RETR ends it
    StoreFile("Subject: four\r\n\r\nx\r\n.\r\ntrailing bytes\r\n");
    StartServer();
    EXPECT_EQ(Poplib({"session", "sizes"}), "+OK POP3 server ready.\n> sizes\nsizes agree\n");
}

} // namespace
