// The local POP3 server on a free loopback port with POP3 clients nobody here wrote: Python's
// poplib, curl and fetchmail; and a bare client where exact bytes or two conversations at once
// matter.

#include "localpop/tests/LocalPopTestSupport.h"
#include "localpop/tests/PopTestClient.h"
#include "localpop/tests/ServerTestSupport.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

using qv::test::PopTestClient;
using qv::test::ServerTest;

const std::string kText1 = "From: a@example.com\r\nSubject: one\r\n\r\nLine 1\r\n.dot line\r\nLine 3\r\n";
const std::string kText2 = "From: b@example.com\r\nSubject: two\r\n\r\n";
const std::string kText3 = "Subject: three\r\n\r\n" + std::string(3000, 'x') + "\r\n..\r\nend\r\n";

class ServerClientsTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ids.push_back(StoreMessage(kText1));
        ids.push_back(StoreMessage(kText2));
        ids.push_back(StoreMessage(kText3));
        StartServer();
    }

    std::string Curl(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"curl", "-s", "--max-time", "20", "-u", std::string(qv::test::kUser) + ":" + qv::test::kPassword};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string output;
        EXPECT_EQ(Run(argv, &output), 0) << output;
        return output;
    }

    std::string Url(const std::string& path = "") const
    {
        return "pop3://127.0.0.1:" + std::to_string(port) + "/" + path;
    }

    // The size LIST must give of message i: RFC 1939's exact size, which is the message's text
    // (what RETR sends, without the stuffing and without the end line).
    std::string Size(std::size_t i) const { return std::to_string(texts[i].size()); }

    std::string Uid(std::size_t i) const
    {
        std::string path = files[i];
        return path.substr(path.rfind('/') + 1) + "-" + std::to_string(ids[i]);
    }

    std::vector<long> ids;
};

TEST_F(ServerClientsTest, PoplibReadsDeletesAndResets)
{
    std::string s1 = Size(0), s2 = Size(1), s3 = Size(2);
    std::string out = Poplib({"session", "stat", "list", "uidl", "uidl:2", "retr:1", "retr:2", "top:1:1", "top:3:0",
                              "dele:2", "list", "retr:2", "rset", "list:2", "dele:1", "quit"});
    EXPECT_EQ(out, "+OK POP3 server ready.\n"
                   "> stat\n3 " + std::to_string(std::stoi(s1) + std::stoi(s2) + std::stoi(s3)) + "\n"
                   "> list\n+OK 3 messages.\n|1 " + s1 + "\n|2 " + s2 + "\n|3 " + s3 + "\n"
                   "> uidl\n+OK UIDL command accepted.\n|1 " + Uid(0) + "\n|2 " + Uid(1) + "\n|3 " + Uid(2) + "\n"
                   "> uidl:2\n+OK 2 " + Uid(1) + "\n"
                   "> retr:1\n+OK\n|From: a@example.com\n|Subject: one\n|\n|Line 1\n|.dot line\n|Line 3\n"
                   "> retr:2\n+OK\n|From: b@example.com\n|Subject: two\n|\n"
                   "> top:1:1\n+OK\n|From: a@example.com\n|Subject: one\n|\n|Line 1\n"
                   "> top:3:0\n+OK\n|Subject: three\n|\n"
                   "> dele:2\n+OK Message 2 deleted.\n"
                   "> list\n+OK 2 messages.\n|1 " + s1 + "\n|3 " + s3 + "\n"
                   "> retr:2\n! -ERR Message 2 has been deleted.\n"
                   "> rset\n+OK 3 messages.\n"
                   "> list:2\n+OK 2 " + s2 + "\n"
                   "> dele:1\n+OK Message 1 deleted.\n"
                   "> quit\n+OK POP3 server breaking connection.\n");

    // Hidden from the next connection at once; retired only later, when the maildrop is idle.
    EXPECT_EQ(Poplib({"session", "uidl"}), "+OK POP3 server ready.\n> uidl\n+OK UIDL command accepted.\n|1 " +
                                               Uid(1) + "\n|2 " + Uid(2) + "\n");
    EXPECT_EQ(StateOf(ids[0]), eStateProcessed);
}

TEST_F(ServerClientsTest, RetrievesTheStoredFilesByteForByte)
{
    PopTestClient client(port);
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Greeting(), "+OK POP3 server ready.\r\n");
    ASSERT_TRUE(client.LogOn(qv::test::kUser, qv::test::kPassword));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(client.Command("RETR " + std::to_string(i + 1), true), "+OK\r\n" + qv::test::ReadFile(files[i]));
    }
    EXPECT_EQ(client.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
    EXPECT_EQ(client.ReadToEnd(), "");
}

TEST_F(ServerClientsTest, CurlListsRetrievesAndDeletes)
{
    EXPECT_EQ(Curl({Url()}), "1 " + Size(0) + "\r\n2 " + Size(1) + "\r\n3 " + Size(2) + "\r\n");
    // curl removes the stuffing: what it writes is the message's text.
    EXPECT_EQ(Curl({Url("1")}), kText1);
    EXPECT_EQ(Curl({Url("3")}), kText3);
    EXPECT_EQ(Curl({"-X", "UIDL", Url()}), "1 " + Uid(0) + "\r\n2 " + Uid(1) + "\r\n3 " + Uid(2) + "\r\n");
    // DELE has no multi-line answer: -I keeps curl from waiting for one.
    Curl({"-I", "-X", "DELE 1", Url()});
    EXPECT_EQ(Curl({Url()}), "1 " + Size(1) + "\r\n2 " + Size(2) + "\r\n");
}

TEST_F(ServerClientsTest, FetchmailKeepsMessagesAndFetchesEachOnce)
{
    std::string home = qv::test::MakeTempDir("fetchmail");
    std::string rc = home + "/fetchmailrc";
    qv::test::WriteFile(rc, "poll 127.0.0.1 protocol POP3 port " + std::to_string(port) + " uidl\n  user \"" +
                                qv::test::kUser + "\" there with password \"" + qv::test::kPassword +
                                "\" is root here\n  keep sslproto \"\"\n");
    ASSERT_EQ(chmod(rc.c_str(), 0600), 0);
    std::string out = home + "/delivered";
    // A home and a lock file of its own: a fetchmail of the user who runs the tests (root's lock
    // is /var/run/fetchmail.pid whatever HOME says) must not stop this one.
    std::vector<std::string> argv = {"env", "HOME=" + home, "FETCHMAILHOME=" + home, "fetchmail", "-f", rc,
                                     "--idfile", home + "/ids", "--pidfile", home + "/fetchmail.pid",
                                     "--bsmtp", out, "--nosyslog"};
    std::string first, second;
    EXPECT_EQ(Run(argv, &first), 0) << first;
    EXPECT_NE(first.find("3 messages for alice"), std::string::npos) << first;
    // The second run knows every unique ID and fetches nothing (fetchmail's 1: no new mail).
    EXPECT_EQ(Run(argv, &second), 1) << second;
    std::string delivered = qv::test::ReadFile(out);
    for (const char* subject : {"Subject: one", "Subject: two", "Subject: three"}) {
        std::size_t at = delivered.find(subject);
        EXPECT_NE(at, std::string::npos) << subject;
        EXPECT_EQ(delivered.find(subject, at + 1), std::string::npos) << subject << " twice";
    }
    // Kept: nothing was deleted.
    EXPECT_EQ(Curl({Url()}), "1 " + Size(0) + "\r\n2 " + Size(1) + "\r\n3 " + Size(2) + "\r\n");
}

TEST_F(ServerClientsTest, TwoClientsEachHaveTheirOwnSnapshot)
{
    PopTestClient first(port), second(port);
    ASSERT_TRUE(first.LogOn(qv::test::kUser, qv::test::kPassword));
    ASSERT_TRUE(second.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(first.Command("DELE 1"), "+OK Message 1 deleted.\r\n");
    EXPECT_EQ(second.Command("STAT").substr(0, 6), "+OK 3 ");
    EXPECT_EQ(first.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");

    // The second keeps its snapshot; a third, new one no longer sees the deleted message.
    EXPECT_EQ(second.Command("RETR 1", true), "+OK\r\n" + qv::test::ReadFile(files[0]));
    PopTestClient third(port);
    ASSERT_TRUE(third.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(third.Command("UIDL", true),
              "+OK UIDL command accepted.\r\n1 " + Uid(1) + "\r\n2 " + Uid(2) + "\r\n.\r\n");
    EXPECT_EQ(second.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
    EXPECT_EQ(third.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
}

TEST_F(ServerClientsTest, WithoutQuitNothingIsDeleted)
{
    {
        PopTestClient client(port);
        ASSERT_TRUE(client.LogOn(qv::test::kUser, qv::test::kPassword));
        EXPECT_EQ(client.Command("DELE 1"), "+OK Message 1 deleted.\r\n");
        EXPECT_EQ(client.Command("DELE 3"), "+OK Message 3 deleted.\r\n");
        client.Close();
    }
    PopTestClient next(port);
    ASSERT_TRUE(next.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(next.Command("STAT").substr(0, 6), "+OK 3 ");
}

TEST_F(ServerClientsTest, CommandsOfOnePacketAreAllAnswered)
{
    PopTestClient client(port);
    std::string replies = client.Command("USER alice\r\nPASS secret word\r\nNOOP\r\nQUIT");
    replies += client.ReadToEnd();
    EXPECT_EQ(replies,
              "+OK Please send PASS command.\r\n+OK\r\n+OK\r\n+OK POP3 server breaking connection.\r\n");
}

TEST_F(ServerClientsTest, NoCredentialReachesTheLog)
{
    PopTestClient client(port);
    EXPECT_EQ(client.Command("AUTH PLAIN AGFsaWNlAHNlY3JldCB3b3Jk"), "-ERR Unknown command: \"AUTH\".\r\n");
    EXPECT_EQ(client.Command("APOP alice c4c9334bac560ecc979e58001b3e22fb"), "-ERR Command APOP not supported.\r\n");
    ASSERT_TRUE(client.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(client.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
    client.ReadToEnd();
    std::string log = qv::test::ServerLog();
    EXPECT_NE(log.find("Client: PASS ********"), std::string::npos);
    EXPECT_NE(log.find("Client: AUTH\n"), std::string::npos);
    EXPECT_NE(log.find("Client: APOP\n"), std::string::npos);
    for (const char* secret : {"secret", "AGFsaWNl", "c4c9334b"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(ServerClientsTest, EveryCommandAndItsReplyAreLoggedInOrder)
{
    // Four conversations at once, each one command after another: every line of each, in its
    // order, at its level (all of them within the log's default size limit).
    constexpr int kClients = 4;
    constexpr int kRounds = 10;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([this, c] {
            PopTestClient client(port);
            ASSERT_TRUE(client.LogOn(qv::test::kUser, qv::test::kPassword));
            for (int r = 0; r < kRounds; ++r) {
                EXPECT_EQ(client.Command("NOOP"), "+OK\r\n");
                EXPECT_EQ(client.Command("RETR " + std::to_string(1 + (c + r) % 3), true).substr(0, 5), "+OK\r\n");
            }
            EXPECT_EQ(client.Command("RETR 9"), "-ERR Invalid message ID. Number 9 out of range.\r\n");
            EXPECT_EQ(client.Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
            EXPECT_TRUE(client.ServerCloses()); // after its last line was logged
        });
    }
    for (std::thread& client : clients)
        client.join();

    std::vector<std::string> lines;
    std::istringstream log(qv::test::ServerLog());
    for (std::string line; std::getline(log, line);) {
        ASSERT_GT(line.size(), 18u) << line;
        lines.push_back(line.substr(18)); // without the date and the time
    }
    auto count = [&lines](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    EXPECT_EQ(count("Event      Pop Proxy\tWe have a connection."), kClients);
    EXPECT_EQ(count("Event      Pop Proxy\tStarting the POP session"), kClients);
    EXPECT_EQ(count("Event      Pop Proxy\tClient: USER alice"), kClients);
    EXPECT_EQ(count("Event      Pop Proxy\tClient: PASS ********"), kClients);
    EXPECT_EQ(count("Event      Pop Proxy\tServer: +OK"), kClients * (1 + kRounds));
    EXPECT_EQ(count("Event      Pop Proxy\tClient: NOOP"), kClients * kRounds);
    EXPECT_EQ(count("Error      Pop Proxy\tServer:-ERR Invalid message ID. Number 9 out of range."), kClients);
    EXPECT_EQ(count("Event      Pop Proxy\tServer: +OK POP3 server breaking connection."), kClients);
    for (int n = 1; n <= 3; ++n) {
        const std::string retr = "Event      Pop Proxy\tClient: RETR " + std::to_string(n);
        EXPECT_EQ(count(retr), count("Event      Pop Proxy\tServer: Retrieving message " + std::to_string(n) + "."));
        EXPECT_GE(count(retr), kClients * kRounds / 3);
    }
    // A reply's line follows its command's (other connections' lines may come between).
    std::size_t pending = 0;
    for (const std::string& line : lines) {
        if (line.find("\tClient: ") != std::string::npos) {
            ++pending;
        } else if (line.find("\tServer:") != std::string::npos) {
            ASSERT_GT(pending, 0u) << "a reply before its command";
            --pending;
        }
    }
    EXPECT_EQ(pending, 0u);
}

TEST_F(ServerClientsTest, ListensOnTheLoopbackAddressOnly)
{
    WinsockSocket elsewhere;
    elsewhere.SetTimeout(5000);
    ASSERT_TRUE(elsewhere.Create());
    EXPECT_FALSE(elsewhere.ConnectTo("127.0.0.2", static_cast<WORD>(port)));
    EXPECT_TRUE(PopTestClient(port).Connected());
}

} // namespace
