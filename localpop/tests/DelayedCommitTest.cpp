// The delayed commit as a mail program sees it: a message deleted with DELE and QUIT is gone
// for the next connection at once, and its row reaches state 5 (retired) only when nobody has
// used the maildrop for 30 seconds: within 30 to 35 seconds of the last log-on. A connection
// that breaks off without QUIT deletes nothing. (Slow by nature.) And what a QUIT was answered
// for is carried out also when the server is killed before that commit.

#include "localpop/tests/PopTestClient.h"
#include "localpop/tests/ServerTestSupport.h"
#include "platform/sync/Sync.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using qv::test::PopTestClient;
using qv::test::ServerTest;

double SecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

TEST_F(ServerTest, DeletedMessageIsRetiredAfterThirtyIdleSeconds)
{
    long first = StoreMessage("Subject: first\r\n\r\nbody\r\n");
    long second = StoreMessage("Subject: second\r\n\r\nbody\r\n");
    StartServer();

    PopTestClient deleter(port);
    ASSERT_TRUE(deleter.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(deleter.Command("RETR 1", true), "+OK\r\n" + qv::test::ReadFile(files[0]));
    EXPECT_EQ(deleter.Command("DELE 1"), "+OK Message 1 deleted.\r\n");
    EXPECT_EQ(deleter.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");

    {
        PopTestClient breaksOff(port);
        ASSERT_TRUE(breaksOff.LogOn(qv::test::kUser, qv::test::kPassword));
        EXPECT_EQ(breaksOff.Command("DELE 1"), "+OK Message 1 deleted.\r\n"); // the second message
    }

    // The last log-on: from here the maildrop stays unused.
    PopTestClient next(port);
    ASSERT_TRUE(next.Command("USER alice").starts_with("+OK"));
    Clock::time_point beforeLogOn = Clock::now();
    ASSERT_EQ(next.Command("PASS secret word"), "+OK\r\n");
    Clock::time_point afterLogOn = Clock::now();
    EXPECT_EQ(next.Command("STAT"), "+OK 1 " + std::to_string(texts[1].size()) + "\r\n");
    EXPECT_EQ(next.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
    EXPECT_EQ(StateOf(first), eStateProcessed);

    Clock::time_point retired{};
    while (SecondsBetween(afterLogOn, Clock::now()) < 45) {
        if (StateOf(first) == eStateRetired) {
            retired = Clock::now();
            break;
        }
        Sleep(100);
    }
    ASSERT_NE(retired, Clock::time_point{}) << "not retired within 45 seconds";
    EXPECT_GE(SecondsBetween(beforeLogOn, retired), 30.0);
    // The cache looks every 5 seconds; a little more for the database and a busy machine.
    EXPECT_LE(SecondsBetween(afterLogOn, retired), 36.5);
    EXPECT_EQ(StateOf(second), eStateProcessed);
    // After the commit the host is asked to count again; that follows the state change.
    for (int i = 0; i < 50 && host.GetUnreadCount() != 1; ++i)
        Sleep(100);
    EXPECT_EQ(host.GetUnreadCount(), 1);
}

TEST_F(ServerTest, DeletionsAnsweredAtQuitSurviveAKillBeforeTheCommit)
{
    constexpr int kMessages = 20;
    std::vector<long> ids;
    for (int i = 0; i < kMessages; ++i)
        ids.push_back(StoreMessage("Subject: message " + std::to_string(i) + "\r\n\r\nbody\r\n"));
    long kept = StoreMessage("Subject: kept\r\n\r\nbody\r\n");
    {
        qv::test::ServerProcess relay;
        ASSERT_EQ(relay.Port(), port);
        PopTestClient mailProgram(port);
        ASSERT_TRUE(mailProgram.LogOn(qv::test::kUser, qv::test::kPassword));
        for (int n = 1; n <= kMessages; ++n)
            ASSERT_EQ(mailProgram.Command("DELE " + std::to_string(n)), "+OK Message " + std::to_string(n) + " deleted.\r\n");
        ASSERT_EQ(mailProgram.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
        EXPECT_EQ(relay.Kill(), 128 + SIGKILL);
    }
    // Killed long before the 30 idle seconds: nothing is retired yet.
    for (long id : ids)
        ASSERT_EQ(StateOf(id), eStateProcessed);

    // Started again, the server carries out the deletions before it offers anything.
    host.CountUnread();
    StartServer();
    PopTestClient next(port);
    ASSERT_TRUE(next.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(next.Command("STAT"), "+OK 1 " + std::to_string(texts.back().size()) + "\r\n");
    EXPECT_EQ(next.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
    for (long id : ids)
        EXPECT_EQ(StateOf(id), eStateRetired) << id;
    EXPECT_EQ(StateOf(kept), eStateProcessed);
}

} // namespace
