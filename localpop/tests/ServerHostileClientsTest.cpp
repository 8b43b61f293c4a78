// The local POP3 server against clients that try what a mail program never does: guessing
// passwords (patiently on many connections, or giving up early), retrieving a large message on
// many connections and reading it slowly, opening more connections than a mail program needs
// and leaving them idle, numbers that are no numbers, a settings store cut short. And sizes that
// a client checks.

#include "localpop/LogBudget.h"
#include "localpop/PopProxySession.h"
#include "localpop/tests/LoopbackPair.h"
#include "localpop/tests/PopTestClient.h"
#include "localpop/tests/ServerTestSupport.h"
#include "mailstore/CDBConnection.h"
#include "platform/registry/Registry.h"
#include "platform/sock/PeerUser.h"
#include "platform/sync/Sync.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/MessageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using qv::test::PopTestClient;
using qv::test::ServerTest;

const std::string kBadLogon = "-ERR Invalid user ID or password, please try again.\r\n";
const std::string kGreeting = "+OK POP3 server ready.\r\n";
const std::string kTimeout = "-ERR POP3 server abnormal shutdown: Timeout waiting for client command.\r\n";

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

// The threads of this process that run now.
long Threads()
{
    long n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

double SecondsSince(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The refused log-ons that the log of this test program holds.
std::size_t RefusalsLogged()
{
    return Count(qv::test::ServerLog(), "Log-on refused for the user");
}

// Why clients of another user cannot be run against the server here; empty when they can.
std::string WhyNoClientsOfAnotherUser()
{
    if (geteuid() != 0)
        return "the clients of another user run as the user nobody, which takes root to arrange";
    qv::test::LoopbackPair probe;
    std::uint32_t uid = 0;
    const bool told = qv::sock::LoopbackPeerUser(probe.serverHandle, &uid);
    closesocket(probe.serverHandle);
    return told ? std::string() : "this kernel does not tell who owns the other end of a loopback connection";
}

// tests/pop3_clients.py with args, run as the user nobody; what it printed.
std::string ClientsOfNobody(const std::vector<std::string>& args)
{
    // The system's own interpreter: a python3 found first on root's PATH may live in root's home,
    // which the user nobody cannot enter.
    std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3",
                                     qv::test::SourceDir() + "/localpop/tests/pop3_clients.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    qv::test::RunProgram(argv, {}, &output);
    return output;
}

// The mail program connects, logs on, looks at the one message (of this text) and quits; the
// seconds from its connect to the answer of its STAT.
double MailProgramSession(unsigned port, const std::string& text)
{
    const Clock::time_point start = Clock::now();
    PopTestClient mailProgram(port);
    EXPECT_EQ(mailProgram.Greeting(), kGreeting);
    EXPECT_TRUE(mailProgram.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(mailProgram.Command("STAT"), "+OK 1 " + std::to_string(text.size()) + "\r\n");
    const double seconds = SecondsSince(start);
    EXPECT_EQ(mailProgram.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
    return seconds;
}

// Three wrong passwords for alice (the free refusals): from here on her checks are spaced out.
void UseTheFreeRefusals(unsigned port)
{
    PopTestClient guesser(port);
    ASSERT_EQ(guesser.Command("USER alice"), "+OK Please send PASS command.\r\n");
    for (int i = 0; i < qv::popdepot::LogonThrottle::kFreeRefusals; ++i)
        ASSERT_EQ(guesser.Command("PASS free guess"), kBadLogon);
    ASSERT_TRUE(guesser.ServerCloses());
}

TEST_F(ServerTest, PasswordGuessingIsLoggedAndCutOffAfterThreeRefusals)
{
    StoreMessage("Subject: hello\r\n\r\nbody\r\n");
    qv::popdepot::ServerLimits limits;
    limits.firstLogonDelay = std::chrono::milliseconds(5); // the spacing is LogonThrottle's test
    StartServer(limits);
    PopTestClient guesser(port);
    EXPECT_EQ(guesser.Command("USER mallory"), "+OK Please send PASS command.\r\n");
    EXPECT_EQ(guesser.Command("PASS guess-one"), kBadLogon);
    EXPECT_EQ(guesser.Command("PASS guess-two"), kBadLogon);
    EXPECT_EQ(guesser.Command("PASS guess-three"), kBadLogon);
    EXPECT_TRUE(guesser.ServerCloses()); // no fourth guess

    // The log of this test program (the module's writer keeps the path it was made with).
    std::string log = qv::test::ServerLog();
    EXPECT_EQ(Count(log, "Warning    Pop Proxy\tLog-on refused for the user \"mallory\""), 3u) << log;
    EXPECT_EQ(Count(log, "Warning    Pop Proxy\tClosing the connection after 3 refused log-ons"), 1u) << log;
    EXPECT_EQ(log.find("guess-"), std::string::npos);

    // The user's own mail program still logs on.
    PopTestClient mailProgram(port);
    EXPECT_TRUE(mailProgram.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(mailProgram.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
}

TEST_F(ServerTest, PatientGuessersOnManyConnectionsGetOneCheckPerSpacingRightOrWrong)
{
    qv::popdepot::ServerLimits limits;
    limits.firstLogonDelay = limits.longestLogonDelay = milliseconds(400);
    StartServer(limits);
    const std::size_t refusedBefore = RefusalsLogged();
    const Clock::time_point start = Clock::now();
    ASSERT_NO_FATAL_FAILURE(UseTheFreeRefusals(port));

    // Eight guessers at once, one of them with the right password, each waiting for its answer.
    constexpr int kGuessers = 8;
    constexpr int kRight = 5;
    std::vector<std::string> replies(kGuessers);
    std::vector<double> answeredAt(kGuessers);
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuessers; ++i) {
        guessers.emplace_back([&, i] {
            PopTestClient guesser(port);
            guesser.Command("USER alice");
            replies[i] = guesser.Command("PASS " + std::string(i == kRight ? qv::test::kPassword : "a guess"));
            answeredAt[i] = SecondsSince(start);
        });
    }
    for (std::thread& guesser : guessers)
        guesser.join();

    for (int i = 0; i < kGuessers; ++i)
        EXPECT_EQ(replies[i], i == kRight ? "+OK\r\n" : kBadLogon) << i;
    // The k-th answer came no sooner than k spacings after the free refusals began: many
    // connections gain a guesser nothing, and the right password waited like the others.
    std::vector<double> sorted = answeredAt;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 1; k <= kGuessers; ++k)
        EXPECT_GE(sorted[k - 1], 0.4 * k) << "answer " << k;
    EXPECT_GE(answeredAt[kRight], 0.4);
    EXPECT_EQ(RefusalsLogged() - refusedBefore,
              static_cast<std::size_t>(qv::popdepot::LogonThrottle::kFreeRefusals + kGuessers - 1));
}

TEST_F(ServerTest, AGuesserThatGivesUpEarlyLearnsNothingAndFreesItsPlaceAtOnce)
{
    qv::popdepot::ServerLimits limits;
    limits.firstLogonDelay = limits.longestLogonDelay = milliseconds(60000);
    limits.maxLogonConnections = 1; // a guess that kept its place would keep every next one out
    StartServer(limits);
    const std::size_t refusedBefore = RefusalsLogged();
    ASSERT_NO_FATAL_FAILURE(UseTheFreeRefusals(port));
    Sleep(200); // for the closed connection's thread to end
    const long threads = Threads();

    // Each guess waits 0.3 s for its answer, then the guesser closes and tries the next: a
    // guess answered that soon would have been the right one, were a wrong one delayed.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("guess " + std::to_string(i));
        // The place of the last one is free again at once (well before its check's turn).
        std::unique_ptr<PopTestClient> guesser;
        const Clock::time_point connecting = Clock::now();
        while (SecondsSince(connecting) < 10) {
            guesser = std::make_unique<PopTestClient>(port);
            if (guesser->Greeting() == kGreeting)
                break;
            Sleep(20);
        }
        ASSERT_EQ(guesser->Greeting(), kGreeting);
        ASSERT_EQ(guesser->Command("USER alice"), "+OK Please send PASS command.\r\n");
        ASSERT_TRUE(guesser->Send("PASS " + std::string(i == 4 ? qv::test::kPassword : "guess")));
        EXPECT_EQ(guesser->ReplyWithin(300), "") << "right and wrong wait alike";
    }
    // Nothing was checked, and no thread of theirs is left waiting for its turn. That they left
    // is said only in a verbose log.
    EXPECT_EQ(RefusalsLogged() - refusedBefore, static_cast<std::size_t>(qv::popdepot::LogonThrottle::kFreeRefusals));
    EXPECT_EQ(Count(qv::test::ServerLog(), "The client left"), 0u);
    for (int i = 0; i < 100 && Threads() > threads; ++i)
        Sleep(50);
    EXPECT_LE(Threads(), threads);
}

TEST_F(ServerTest, IdleConnectionsNeverKeepTheMailProgramOut)
{
    StoreMessage("Subject: hello\r\n\r\nbody\r\n");
    qv::popdepot::ServerLimits limits;
    limits.logonTimeout = milliseconds(3000);
    limits.closeIdleAfter = milliseconds(500);
    limits.placeWait = milliseconds(0); // what finds no place is refused at once
    StartServer(limits);
    PopTestClient loggedOn(port);
    ASSERT_TRUE(loggedOn.LogOn(qv::test::kUser, qv::test::kPassword));

    // 64 connections that never say a word: four times the places of connections not logged on.
    // Those beyond the places are refused while no connection has been silent a real while.
    std::vector<std::unique_ptr<PopTestClient>> idle;
    std::size_t greeted = 0;
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<PopTestClient>(port));
        if (idle.back()->Greeting() == kGreeting)
            ++greeted;
        else
            EXPECT_EQ(idle.back()->Greeting(), "-ERR Too many connections; try again later.\r\n") << i;
    }
    EXPECT_GE(greeted, limits.maxLogonConnections);
    Sleep(static_cast<DWORD>(limits.closeIdleAfter.count()));
    // Silent that long, they make room: the mail program logs on, and the one logged on before
    // goes on.
    const Clock::time_point logOn = Clock::now();
    PopTestClient mailProgram(port);
    ASSERT_TRUE(mailProgram.LogOn(qv::test::kUser, qv::test::kPassword));
    const double logOnSeconds = SecondsSince(logOn);
    EXPECT_EQ(mailProgram.Command("STAT"), "+OK 1 " + std::to_string(texts[0].size()) + "\r\n");
    EXPECT_EQ(loggedOn.Command("STAT"), "+OK 1 " + std::to_string(texts[0].size()) + "\r\n");
    RecordProperty("LogOnMicrosecondsUnder64IdleConnections", static_cast<int>(logOnSeconds * 1e6));

    // The idle ones that still have a place (all but the one that made room) lose it at the
    // short time-out; the logged-on ones keep theirs.
    std::size_t timedOut = 0;
    for (auto& connection : idle) {
        if (connection->Greeting() == kGreeting && connection->ReadToEnd() == kTimeout)
            ++timedOut;
    }
    EXPECT_EQ(timedOut, greeted - 1);
    EXPECT_EQ(loggedOn.Command("NOOP"), "+OK\r\n");
    EXPECT_EQ(mailProgram.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
}

// Patient guessers run by another user than the mail program's, more of them than there are places
// for connections not logged on, each opening its next connection at once when one is refused or
// closed. The mail program logs on within a few seconds all the same, the guessers get no more
// password checks than the throttle's spacing allows, and the log counts the refused connections
// in a line or two instead of a line each.
TEST_F(ServerTest, GuessersOfAnotherUserNeverKeepTheMailProgramOut)
{
    if (const std::string why = WhyNoClientsOfAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    StoreMessage("Subject: hello\r\n\r\nbody\r\n");
    StartServer(); // the real limits and spacing
    constexpr int kGuessers = 24;
    constexpr int kGuessSeconds = 14;
    std::string guessed;
    std::thread guessers([&] {
        guessed = ClientsOfNobody({"guess", std::to_string(port), "alice", "-", std::to_string(kGuessers),
                                   std::to_string(kGuessSeconds)});
    });
    Sleep(5000); // every place taken, the spacing at its longest

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("log-on " + std::to_string(i + 1));
        const double seconds = MailProgramSession(port, texts[0]);
        // The spacing (4 s at most), with room for a loaded machine.
        EXPECT_LT(seconds, 8.0);
        RecordProperty("LogOnMillisecondsAmongGuessers" + std::to_string(i + 1), static_cast<int>(seconds * 1000));
    }
    guessers.join();

    int greeted = 0, refused = 0, checked = 0;
    ASSERT_EQ(std::sscanf(guessed.c_str(), "greeted %d refused %d checked %d", &greeted, &refused, &checked), 3)
        << guessed;
    // Three free checks, then one per spacing (1 s, 2 s, then 4 s): about 0.3 a second.
    EXPECT_GE(checked, qv::popdepot::LogonThrottle::kFreeRefusals);
    EXPECT_LE(checked, qv::popdepot::LogonThrottle::kFreeRefusals + 2 + kGuessSeconds / 4) << guessed;
    EXPECT_GT(greeted + refused, kGuessers) << guessed; // they did press
    RecordProperty("GuesserConnectionsGreeted", greeted);
    RecordProperty("GuesserConnectionsRefused", refused);
    RecordProperty("GuessesChecked", checked);
    const std::string log = qv::test::ServerLog();
    EXPECT_LE(Count(log, "Connections refused since the last count: "), 2u) << guessed;
    EXPECT_EQ(Count(log, "Connection refused"), 0u);
}

// Clients of another user that never log on and never read a reply, more of them than there
// are places for connections not logged on: each shrinks its receive buffer and sends USER again
// and again (unknown commands would end its connection after a few), so the server's sends to it
// come to a stop. A connection
// whose send waits for its client makes no progress: the mail program's peer holds fewer places,
// so one of them makes room, and the mail program logs on at once all the same.
TEST_F(ServerTest, ClientsOfAnotherUserThatNeverReadNeverKeepTheMailProgramOut)
{
    if (const std::string why = WhyNoClientsOfAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    StoreMessage("Subject: hello\r\n\r\nbody\r\n");
    StartServer(); // the real limits
    constexpr int kStallers = 32;
    constexpr int kStallSeconds = 16;
    std::string stalled;
    std::thread stallers([&] {
        stalled = ClientsOfNobody({"stall", std::to_string(port), "-", "-", std::to_string(kStallers),
                                   std::to_string(kStallSeconds)});
    });
    Sleep(5000); // every place taken, every send to them at a stop

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("log-on " + std::to_string(i + 1));
        const double seconds = MailProgramSession(port, texts[0]);
        EXPECT_LT(seconds, 4.0); // at once, with room for a loaded machine
        RecordProperty("LogOnMillisecondsAmongStallers" + std::to_string(i + 1), static_cast<int>(seconds * 1000));
        Sleep(1000);
    }
    stallers.join();
    int greeted = 0, refused = 0;
    ASSERT_EQ(std::sscanf(stalled.c_str(), "greeted %d refused %d", &greeted, &refused), 2) << stalled;
    EXPECT_GE(greeted, 16) << stalled; // they did take the places
    RecordProperty("StallerConnectionsGreeted", greeted);
    RecordProperty("StallerConnectionsRefused", refused);
}

// A client of another user that never logs on, on connection after connection: each connection
// is closed after five unknown commands, and all of them together write no more lines into the
// log than their peer's budget (the rest are counted in a Warning); the lines of the mail
// program, whose user is another, are all there.
TEST_F(ServerTest, AClientThatNeverLogsOnCannotFloodTheLog)
{
    if (const std::string why = WhyNoClientsOfAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    StoreMessage("Subject: hello\r\n\r\nbody\r\n");
    StartServer();
    const Clock::time_point start = Clock::now();
    constexpr int kConnections = 100;
    const std::string flooded = ClientsOfNobody({"flood", std::to_string(port), "-", "-", std::to_string(kConnections)});
    int closed = 0, answered = 0;
    ASSERT_EQ(std::sscanf(flooded.c_str(), "closed %d answered %d", &closed, &answered), 2) << flooded;
    EXPECT_EQ(closed, kConnections);
    EXPECT_EQ(answered, kConnections * (qv::popdepot::kInvalidCommandsBeforeLogon + 1));
    EXPECT_LT(MailProgramSession(port, texts[0]), 4.0);
    const double seconds = SecondsSince(start);
    ASSERT_TRUE(server->Stop()); // the counts not written yet are written at the stop
    server.reset();

    const std::string log = qv::test::ServerLog();
    // Each of its lines names the command ("Client: XYZZY", and the reply that echoes it) but for
    // "We have a connection.", "Starting the POP session" and the closing ones.
    const double budget = qv::popdepot::LogBudget::kLines * (1 + seconds / 60) + 1;
    EXPECT_LE(static_cast<double>(Count(log, "XYZZY")), budget) << "in " << seconds << " s";
    EXPECT_NE(log.find(" lines of connections of the user ID 65534 that had not logged on left out of the log here"),
              std::string::npos);
    EXPECT_NE(log.find("\tClient: USER alice\n"), std::string::npos);
    EXPECT_NE(log.find("\tClient: PASS ********\n"), std::string::npos);
    EXPECT_NE(log.find("\tClient: STAT\n"), std::string::npos);
}

TEST_F(ServerTest, NumbersAreDecimalAndNothingElse)
{
    StoreMessage("Subject: hello\r\n\r\nbody\r\n");
    StartServer();
    PopTestClient client(port);
    ASSERT_TRUE(client.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(client.Command(std::string("RETR 1\0", 7)), "-ERR Invalid message ID. 1 is not a number.\r\n");
    EXPECT_EQ(client.Command("TOP 1 0x10"), "-ERR Invalid message ID. 0x10 is not a number.\r\n");
    EXPECT_EQ(client.Command("DELE 1x"), "-ERR Invalid message ID. 1x is not a number.\r\n");
    EXPECT_EQ(client.Command("TOP 1 010", true), "+OK\r\n" + qv::test::ReadFile(files[0]));
}

TEST_F(ServerTest, ASettingsStoreCutAtALineEndIsNeitherUsedNorWrittenBack)
{
    StartServer();
    const std::string store = qv::registry::StorePath();
    const std::string whole = qv::test::ReadFile(store);
    // Cut where the accounts begin: what is left is well-formed, but has no account.
    const std::size_t accounts = whole.find("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers");
    ASSERT_NE(accounts, std::string::npos) << whole;
    ASSERT_EQ(whole[accounts - 1], '\n');
    const std::string cut = whole.substr(0, accounts);
    qv::test::WriteFile(store, cut);

    PopTestClient mailProgram(port);
    ASSERT_EQ(mailProgram.Command("USER alice"), "+OK Please send PASS command.\r\n");
    EXPECT_EQ(mailProgram.Command("PASS " + std::string(qv::test::kPassword)), kBadLogon);
    EXPECT_NE(qv::registry::StoreError().find(store + ":"), std::string::npos) << qv::registry::StoreError();
    EXPECT_EQ(qv::test::ReadFile(store), cut) << "never written back";

    // Whole again, it is used again.
    qv::test::WriteFile(store, whole);
    EXPECT_EQ(mailProgram.Command("PASS " + std::string(qv::test::kPassword)), "+OK\r\n");
}

TEST_F(ServerTest, SlowReadersOfALargeMessageDoNotGrowTheServer)
{
    // 40 MB, with stuffed lines among them.
    std::string text = "Subject: large\r\n\r\n";
    for (int i = 0; text.size() < 40u * 1024 * 1024; ++i) {
        if (i % 50 == 7)
            text += '.';
        text.append("line of the large message number ").append(std::to_string(i)).append("\r\n");
    }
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

TEST_F(ServerTest, ALargeMaildropIsHeldOnceHoweverManyConnectionsLogOn)
{
    // 20,000 ready messages, each in a file of its own.
    constexpr int kMessages = 20000;
    const std::string folder = qv::test::TestDir() + "/a folder of many messages/";
    std::filesystem::create_directories(folder);
    const std::string text = "Subject: one of many\r\n\r\nbody\r\n.\r\n";
    for (int i = 1; i <= kMessages; ++i)
        qv::test::WriteFile(folder + "message " + std::to_string(i), text);
    CDBConnection connection;
    ASSERT_EQ(connection.DBExecute(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                    std::to_string(kMessages) +
                                    ") INSERT INTO Message (userID, type, data, MessageDateTime, state) SELECT 1, 1, '" +
                                    folder + "message ' || i, 0, 4 FROM n")
                                       .c_str()),
              1);
    host.CountUnread();
    StartServer();
    const std::string stat = "+OK " + std::to_string(kMessages) + " " + std::to_string(kMessages * (text.size() - 3)) + "\r\n";
    auto listEverything = [&](PopTestClient& client) {
        EXPECT_EQ(client.Command("STAT"), stat);
        EXPECT_EQ(client.Command("LIST"), "+OK " + std::to_string(kMessages) + " messages.\r\n");
        EXPECT_GT(client.ReadMultiLineOctets(), kMessages * 8);
        EXPECT_EQ(client.Command("UIDL"), "+OK UIDL command accepted.\r\n");
        EXPECT_GT(client.ReadMultiLineOctets(), kMessages * 20);
    };
    {
        PopTestClient first(port);
        ASSERT_TRUE(first.LogOn(qv::test::kUser, qv::test::kPassword));
        listEverything(first);
    }
    Sleep(200);
    const long before = ResidentKb();

    // Eight connections logged on at once, each having listed every message: what the server
    // holds per message does not grow with them.
    std::vector<std::unique_ptr<PopTestClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<PopTestClient>(port));
        ASSERT_TRUE(clients.back()->LogOn(qv::test::kUser, qv::test::kPassword));
        listEverything(*clients.back());
    }
    const long during = ResidentKb();
    EXPECT_LT(during - before, 6 * 1024) << "before " << before << " kB, with eight connections " << during << " kB";
    RecordProperty("ResidentKbPerConnectionOver20000Messages", static_cast<int>((during - before) / 8));
    for (auto& client : clients)
        EXPECT_EQ(client->Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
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
    // A place is free again once the first connection's thread has ended (which a loaded
    // machine may take a while to schedule).
    bool served = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !served && std::chrono::steady_clock::now() < end;) {
        PopTestClient next(port);
        served = next.Greeting() == "+OK POP3 server ready.\r\n";
        if (!served)
            Sleep(20);
    }
    EXPECT_TRUE(served);
}

// Python's poplib counts what RETR sends line by line, taking a lone LF for a line end; curl
// writes out what it gets, taking only CR LF for one. Both must get the size LIST gives, also
// of a file stored as a server that ends its lines with lone LFs sent it, with dot lines after
// them (fixtures/lone-lf-dot-lines.msg), and of one with a line "." after a lone LF.
TEST_F(ServerTest, ListStatAndRetrAgreeOnEverySize)
{
    StoreMessage("Subject: one\r\n\r\nLine 1\r\n.dot line\r\n..two dots\r\n.\r\nLast\r\n");
    StoreMessage("Subject: two\r\n\r\n");
    StoreFile("Subject: three\r\n\r\nno end line"); // a damaged file: RETR ends it
    StoreFile("Subject: four\r\n\r\nx\r\n.\r\ntrailing bytes\r\n");
    StoreFile(qv::test::ReadFile(qv::test::SourceDir() + "/localpop/tests/fixtures/lone-lf-dot-lines.msg"));
    StoreFile("Subject: six\r\n\r\nfirst\n.\r\nsecond\r\n.\r\n");
    StartServer();
    EXPECT_EQ(Poplib({"session", "sizes"}), "+OK POP3 server ready.\n> sizes\nsizes agree\n");

    const std::string auth = std::string(qv::test::kUser) + ":" + qv::test::kPassword;
    const std::string url = "pop3://127.0.0.1:" + std::to_string(port) + "/";
    std::string listing;
    ASSERT_EQ(Run({"curl", "-s", "--max-time", "20", "-u", auth, url}, &listing), 0) << listing;
    for (std::size_t n = 1; n <= files.size(); ++n) {
        SCOPED_TRACE(files[n - 1]);
        std::string message;
        ASSERT_EQ(Run({"curl", "-s", "--max-time", "20", "-u", auth, url + std::to_string(n)}, &message), 0);
        EXPECT_NE(listing.find(std::to_string(n) + " " + std::to_string(message.size()) + "\r\n"), std::string::npos)
            << "LIST:\n" << listing << "curl got " << message.size() << " bytes";
    }
}

} // namespace
