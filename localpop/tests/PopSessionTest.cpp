// One client connection over a real loopback socket: the input buffer (commands that arrive
// together, lines fed byte by byte, a line that is too long), the idle time-out and the stop.

#include "localpop/LogonThrottle.h"
#include "localpop/PopClientSocket.h"
#include "localpop/PopProxySession.h"
#include "localpop/tests/LocalPopTestSupport.h"
#include "localpop/tests/LoopbackPair.h"
#include "platform/sync/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

namespace {

using qv::popdepot::PopClientSocket;

const std::string kMessage = "Subject: hello\r\n\r\nbody line\r\n.\r\n";
const std::string kGreeting = "+OK POP3 server ready.\r\n";
const std::string kBye = "+OK POP3 server breaking connection.\r\n";

class PopSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::test::UseTestInstallFolder();
        qv::test::AddAccount("POP3", "mail.example.com", "alice", "secret word");
        maildrop.Add(5, kMessage);
    }

    // Runs the session on the pair's server end on a thread; its result comes through the future.
    std::future<int> StartSession(std::chrono::milliseconds idle = PopClientSocket::kIdleTimeout)
    {
        client = std::make_unique<PopClientSocket>(idle);
        EXPECT_TRUE(client->Attach(pair.serverHandle));
        context.stop = &stop;
        context.maildrop = &maildrop;
        return std::async(std::launch::async, [this] { return qv::popdepot::PopProxySession(*client, context); });
    }

    qv::test::LoopbackPair pair;
    qv::test::FileMaildrop maildrop;
    std::unique_ptr<PopClientSocket> client;
    std::atomic<bool> stop{false};
    qv::popdepot::SessionContext context;
};

TEST_F(PopSessionTest, AnswersEveryCommandOfOnePacket)
{
    auto session = StartSession();
    pair.Send("USER alice\r\nPASS secret word\r\nSTAT\r\nNOOP\r\nQUIT\r\n");
    // The size without the end line.
    EXPECT_EQ(pair.ReceiveAll(),
              kGreeting + "+OK Please send PASS command.\r\n+OK\r\n+OK 1 29\r\n+OK\r\n" + kBye);
    EXPECT_EQ(session.get(), 0);
}

TEST_F(PopSessionTest, TakesLinesFedByteByByte)
{
    auto session = StartSession();
    for (char c : std::string("user alice\r\npass secret word\nRETR 1\r\nQUIT\r\n"))
        pair.Send(std::string(1, c));
    EXPECT_EQ(pair.ReceiveAll(),
              kGreeting + "+OK Please send PASS command.\r\n+OK\r\n+OK\r\n" + kMessage + kBye);
    EXPECT_EQ(session.get(), 0);
}

TEST_F(PopSessionTest, RefusesATooLongLineAndGoesOn)
{
    auto session = StartSession();
    std::string longLine = "USER " + std::string(PopClientSocket::kMaxLineLength * 5, 'a') + "\r\n";
    std::string justTooLong = "USER " + std::string(PopClientSocket::kMaxLineLength - 6, 'b') + "\r\n";
    std::string longest = "USER " + std::string(PopClientSocket::kMaxLineLength - 7, 'c') + "\r\n";
    ASSERT_EQ(justTooLong.size(), PopClientSocket::kMaxLineLength + 1);
    pair.Send(longLine + "NOOP\r\n" + justTooLong + longest + "QUIT\r\n");
    const std::string tooLong = "-ERR Command line too long.\r\n";
    EXPECT_EQ(pair.ReceiveAll(), kGreeting + tooLong +
                                     "-ERR Invalid command; valid commands: USER, QUIT.\r\n" + tooLong +
                                     "+OK Please send PASS command.\r\n" + kBye);
    EXPECT_EQ(session.get(), 0);
}

// Before its log-on a client may send kInvalidCommandsBeforeLogon invalid commands, each refused
// as usual; the next one is answered "-ERR Too many invalid commands." and the connection ends.
// USER again and a refused password are no invalid commands.
TEST_F(PopSessionTest, ClosesAfterAFewInvalidCommandsBeforeTheLogOn)
{
    ASSERT_EQ(qv::popdepot::kInvalidCommandsBeforeLogon, 5);
    auto session = StartSession();
    const std::string tooLong = "USER " + std::string(PopClientSocket::kMaxLineLength, 'a') + "\r\n";
    pair.Send("CAPA\r\nSTAT\r\nAPOP a b\r\nUSER alice\r\nUSER a b\r\nUSER bob\r\nPASS wrong\r\n" + tooLong +
              "NOOP\r\nUSER alice\r\n");
    const std::string sendPass = "+OK Please send PASS command.\r\n";
    EXPECT_EQ(pair.ReceiveAll(), kGreeting + "-ERR Unknown command: \"CAPA\".\r\n" +
                                     "-ERR Invalid command; valid commands: USER, QUIT.\r\n" +
                                     "-ERR Command APOP not supported.\r\n" + sendPass +
                                     "-ERR Invalid command; valid commands: PASS, USER, QUIT.\r\n" + sendPass +
                                     "-ERR Invalid user ID or password, please try again.\r\n" +
                                     "-ERR Command line too long.\r\n" + "-ERR Too many invalid commands.\r\n");
    EXPECT_EQ(session.get(), WSAECONNABORTED);
}

// A mail program that asks for what the server does not offer (CAPA, AUTH, STLS) still logs on;
// once it has, nothing it sends counts.
TEST_F(PopSessionTest, AMailProgramThatProbesLogsOnAndIsNeverCutOffAfterwards)
{
    auto session = StartSession();
    std::string afterLogon;
    for (int i = 0; i < 10; ++i)
        afterLogon += "XTND\r\n";
    pair.Send("CAPA\r\nAUTH\r\nSTLS\r\nUSER alice\r\nPASS secret word\r\n" + afterLogon + "STAT\r\nQUIT\r\n");
    const std::string received = pair.ReceiveAll();
    EXPECT_EQ(received.find("Too many"), std::string::npos) << received;
    EXPECT_TRUE(received.ends_with("+OK 1 29\r\n" + kBye)) << received;
    EXPECT_EQ(session.get(), 0);
}

TEST_F(PopSessionTest, IdleClientGetsTheTimeOutReply)
{
    auto session = StartSession(std::chrono::milliseconds(1000));
    EXPECT_EQ(pair.ReceiveAll(),
              kGreeting + "-ERR POP3 server abnormal shutdown: Timeout waiting for client command.\r\n");
    EXPECT_EQ(session.get(), WSAETIMEDOUT);
}

// A password check that waits its turn holds a place for connections not logged on: the log-on's
// time runs on meanwhile, and at its end the connection ends as an idle one does.
TEST_F(PopSessionTest, ThePasswordChecksWaitRunsOnTheLogOnsTime)
{
    qv::popdepot::LogonThrottle throttle(std::chrono::minutes(1), std::chrono::minutes(1));
    for (int i = 0; i < qv::popdepot::LogonThrottle::kFreeRefusals; ++i) {
        qv::popdepot::LogonThrottle::Attempt guess(throttle, "alice");
        ASSERT_TRUE(guess.TakeTurn());
        guess.Checked(true);
    }
    context.throttle = &throttle;
    auto session = StartSession(std::chrono::milliseconds(1000));
    pair.Send("USER alice\r\nPASS secret word\r\n");
    EXPECT_EQ(pair.ReceiveAll(), kGreeting + "+OK Please send PASS command.\r\n" +
                                     "-ERR POP3 server abnormal shutdown: Timeout waiting for client command.\r\n");
    EXPECT_EQ(session.get(), WSAETIMEDOUT);
}

TEST_F(PopSessionTest, EndsSoonAfterTheStopAndDeletesNothingWithoutQuit)
{
    auto session = StartSession();
    pair.Send("USER alice\r\nPASS secret word\r\nDELE 1\r\n");
    EXPECT_EQ(pair.ReceiveUntil("+OK Message 1 deleted.\r\n"),
              kGreeting + "+OK Please send PASS command.\r\n+OK\r\n+OK Message 1 deleted.\r\n");
    stop.store(true);
    EXPECT_EQ(session.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(session.get(), 0);
    EXPECT_TRUE(maildrop.committed.empty());
}

// A right password is answered only with the maildrop as it is: once it has been read, or, when
// it is not read within the log-on's time, with a refusal that asks the client to try again.
TEST_F(PopSessionTest, ALogOnWaitsForTheMaildropsFirstReading)
{
    using std::chrono::milliseconds;
    const struct {
        const char* label;
        int readAfterMs; // -1: not read at all
        std::string reply;
    } cases[] = {
        {"read while the log-on waits", 600, "+OK\r\n+OK 1 29\r\n"},
        {"not read within the log-on's time", -1,
         "-ERR The mailbox has not been read yet; try again later.\r\n-ERR Invalid command; valid commands: PASS, "
         "USER, QUIT.\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        qv::test::LoopbackPair pair;
        PopClientSocket client(milliseconds(2000)); // the log-on's time
        ASSERT_TRUE(client.Attach(pair.serverHandle));
        context.stop = &stop;
        context.maildrop = &maildrop;
        maildrop.read.store(false);
        auto session = std::async(std::launch::async, [&] { return qv::popdepot::PopProxySession(client, context); });
        const auto start = std::chrono::steady_clock::now();
        pair.Send("USER alice\r\nPASS secret word\r\n");
        EXPECT_EQ(pair.ReceiveUntil("+OK Please send PASS command.\r\n"), kGreeting + "+OK Please send PASS command.\r\n");
        if (row.readAfterMs >= 0) {
            Sleep(static_cast<DWORD>(row.readAfterMs));
            maildrop.read.store(true);
        }
        EXPECT_EQ(pair.ReceiveUntil("\r\n"), row.reply.substr(0, row.reply.find("\r\n") + 2));
        const auto answered = std::chrono::steady_clock::now() - start;
        EXPECT_GE(answered, milliseconds(row.readAfterMs >= 0 ? row.readAfterMs : 1900));
        pair.Send("STAT\r\nQUIT\r\n");
        EXPECT_EQ(pair.ReceiveAll(), row.reply.substr(row.reply.find("\r\n") + 2) + kBye);
        EXPECT_EQ(session.get(), 0);
    }
}

// A reply larger than one send leaves its last piece small; with Nagle's algorithm that piece
// waits until the client has acknowledged the one before, and a client that delays its
// acknowledgements stalls 40 ms on every such message. The connection sends at once.
TEST_F(PopSessionTest, RepliesLeaveWithoutWaitingForTheClientsAcknowledgement)
{
    maildrop.Add(6, "Subject: large\r\n\r\n" + std::string(200 * 1024, 'x') + "\r\n.\r\n");
    auto session = StartSession();
    BOOL noDelay = FALSE;
    int length = sizeof noDelay;
    ASSERT_EQ(getsockopt(pair.serverHandle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&noDelay), &length), 0);
    EXPECT_TRUE(noDelay);
    pair.Send("USER alice\r\nPASS secret word\r\nRETR 2\r\nQUIT\r\n");
    const std::string received = pair.ReceiveAll();
    EXPECT_NE(received.find(std::string(200 * 1024, 'x') + "\r\n.\r\n" + kBye), std::string::npos);
    EXPECT_EQ(session.get(), 0);
}

TEST_F(PopSessionTest, ClientThatGoesAwayEndsTheSession)
{
    auto session = StartSession();
    pair.ReceiveUntil(kGreeting);
    pair.client.Close();
    EXPECT_EQ(session.wait_for(std::chrono::seconds(2)), std::future_status::ready);
}

} // namespace
