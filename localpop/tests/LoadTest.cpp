// Fifty mail programs (Python's poplib) at once, each logging on and retrieving all 100
// messages of the maildrop: every client gets every message exactly, in order, with the same
// unique IDs. And bursts: three hundred, each retrieving one, and more at once than there are
// places for connections not logged on.

#include "localpop/tests/LocalPopTestSupport.h"
#include "localpop/tests/PopTestClient.h"
#include "localpop/tests/ServerTestSupport.h"
#include "platform/sync/Sync.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using qv::test::PopTestClient;
using qv::test::ServerTest;

constexpr int kClients = 50;
constexpr int kMessages = 100;

// Message i: its own header, a body of (i % 40) * 25 + 3 lines, among them lines that begin
// with "." (stuffed in the stored file), and one long line in every tenth message.
std::string MessageText(int i)
{
    std::string text = "From: sender" + std::to_string(i) + "@example.com\r\nSubject: Message " + std::to_string(i) +
                       "\r\nMessage-ID: <" + std::to_string(i) + "@example.com>\r\n\r\n";
    int lines = (i % 40) * 25 + 3;
    for (int line = 0; line < lines; ++line) {
        if (line % 17 == 5)
            text += ".line " + std::to_string(line) + " of message " + std::to_string(i) + "\r\n";
        else if (line % 31 == 7)
            text += ".\r\n";
        else
            text += "Line " + std::to_string(line) + " of message " + std::to_string(i) + "\r\n";
    }
    if (i % 10 == 0)
        text += std::string(1800, static_cast<char>('a' + i % 26)) + "\r\n";
    return text;
}

TEST_F(ServerTest, FiftyClientsEachRetrieveAllHundredMessages)
{
    std::vector<std::string> args = {"load", std::to_string(kClients)};
    for (int i = 0; i < kMessages; ++i) {
        std::string text = MessageText(i);
        StoreMessage(text);
        std::string expected = qv::test::TestDir() + "/expected-" + std::to_string(i);
        qv::test::WriteFile(expected, text.substr(0, text.size() - 2)); // lines without the last CR LF
        args.push_back(expected);
    }
    // All fifty connect at once: each has a place to log on in, so that what is measured is how
    // the server serves them, not which of them the guard against idle log-ons closes.
    qv::popdepot::ServerLimits limits;
    limits.maxLogonConnections = kClients;
    StartServer(limits);
    EXPECT_EQ(Poplib(args), "load ok\n");
    // Nobody deleted anything.
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(StateOf(i + 1), eStateProcessed);
}

// A burst: three hundred mail programs connect at once, with the server's own limits. A client
// between the greeting and its USER is not idle, so none of them is closed to make room: every
// one logs on and gets the message.
TEST_F(ServerTest, ThreeHundredClientsAtOnceAreAllServed)
{
    const std::string text = MessageText(7);
    StoreMessage(text);
    const std::string expected = qv::test::TestDir() + "/expected";
    qv::test::WriteFile(expected, text.substr(0, text.size() - 2));
    StartServer();
    EXPECT_EQ(Poplib({"load", "300", expected}), "load ok\n");
}

// More clients at once than there are places for connections not logged on, each silent a
// moment after the greeting (as a loaded mail program is): those beyond the places wait for one,
// not yet greeted, and are served in turn instead of refused.
TEST_F(ServerTest, ABurstBeyondThePlacesWaitsForThemAndIsServedInTurn)
{
    const std::string text = MessageText(3);
    StoreMessage(text);
    qv::popdepot::ServerLimits limits;
    limits.maxLogonConnections = 2;
    StartServer(limits);
    constexpr int kBurst = 12;
    std::vector<std::string> stats(kBurst);
    std::vector<std::thread> clients;
    for (int i = 0; i < kBurst; ++i) {
        clients.emplace_back([&, i] {
            PopTestClient client(port);
            if (client.Greeting().rfind("+OK", 0) != 0) {
                stats[i] = client.Greeting();
                return;
            }
            Sleep(300); // silent, but not for the real while that makes a connection idle
            if (!client.LogOn(qv::test::kUser, qv::test::kPassword))
                return;
            stats[i] = client.Command("STAT");
            client.Command("QUIT");
        });
    }
    for (std::thread& client : clients)
        client.join();
    for (int i = 0; i < kBurst; ++i)
        EXPECT_EQ(stats[i], "+OK 1 " + std::to_string(text.size()) + "\r\n") << "client " << i;
}

} // namespace
