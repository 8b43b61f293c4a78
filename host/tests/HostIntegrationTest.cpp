// The host program with real peers: the mail store's own Database component and the real POP3
// fetcher plug-in (both registered by their own DllRegisterServer), a private Dovecot, and a
// mail server that accepts connections and never answers. The components that are not part of
// these tests (Rule Engine, Message Driver, PrintWorker, PopProxy, console) are stand-ins.

#include "ChildProcess.h"
#include "HostTestSupport.h"
#include "StandIns.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/DovecotPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hosttest {
namespace {

using namespace std::chrono_literals;

// A "mail server" on address:110 that accepts every connection and never says a word, so a
// POP3 client waits for its greeting in a blocking receive.
class SilentServer {
public:
    bool Start(const char* address, std::string* why)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(110);
        inet_pton(AF_INET, address, &where.sin_addr);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(m_fd, 4) != 0) {
            *why = std::string("cannot listen on ") + address + ":110 (needs root)";
            return false;
        }
        m_thread = std::thread([this] {
            for (;;) {
                int client = accept(m_fd, nullptr, nullptr);
                if (client < 0)
                    return;
                ++m_accepted;
                m_clients.push_back(client);
            }
        });
        return true;
    }
    ~SilentServer()
    {
        if (m_fd >= 0) {
            shutdown(m_fd, SHUT_RDWR);
            close(m_fd);
        }
        if (m_thread.joinable())
            m_thread.join();
        for (int client : m_clients)
            close(client);
    }
    int Accepted() const { return m_accepted; }

private:
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<int> m_accepted{0};
    std::vector<int> m_clients;
};

class HostIntegrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_START_TEST_DATABASE(m_db);
        m_install = qv::test::UseNewInstallFolder();
        std::filesystem::create_directories(m_install + "/Messages/Incoming");
        RegisterStandIns();
        // The real Database component and the real fetch plug-in replace their stand-ins.
        ASSERT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/regsvr", QV_MAILSTORE_LIBRARY}), 0);
        ASSERT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/regsvr", QV_POPFETCHER_LIBRARY}), 0);
    }
    void TearDown() override { m_db.Stop(); }

    static std::string Quorvex() { return qv::test::BinDir() + "/Quorvex"; }
    static int Qvctl(const std::string& command) { return qv::test::RunProgram({qv::test::BinDir() + "/qvctl", command}); }

    long Count(long state)
    {
        CDBConnection connection;
        CMsg counter;
        return counter.DBGetMsgCount(1, static_cast<eMessageState>(state), &connection);
    }

    qv::test::TestDatabase m_db{qv::test::Backend::Sqlite};
    std::string m_install;
};

TEST_F(HostIntegrationTest, CheckMailNowPullsFromTheMailServerIntoTheStore)
{
    qv::test::DovecotPeer dovecot;
    dovecot.AddUser("alice", "wonder land");
    std::string why;
    if (!dovecot.Start(&why))
        GTEST_SKIP() << why;
    dovecot.Deliver("alice", "From: bob@example.org\nSubject: one\n\nfirst\n");
    dovecot.Deliver("alice", "From: bob@example.org\nSubject: two\n\nsecond\n");
    AddAccount(qv::test::DovecotPeer::kAddress, "alice", "wonder land");

    ChildProcess relay(Quorvex());
    ASSERT_TRUE(WaitForJournal("Console Startup"));
    ASSERT_TRUE(WaitForJournal("PopProxy Startup"));
    for (int i = 0; i < 500 && Qvctl("running") != 0; ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(Qvctl("checkmail"), 0);
    ASSERT_TRUE(WaitForJournal("Console ShowStatus 0", 60000));

    // Both messages were stored by the fetcher, parsed by the stand-in and, not chosen for
    // printing, made ready for the mail program.
    EXPECT_EQ(Count(4), 2);
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(ReadAccount(qv::test::DovecotPeer::kAddress, "alice").GetFailureCount(), 0);
    EXPECT_NE(qv::test::MachineString("Software\\Zantor\\Quorvex\\Services", "LastCheck"), "<none>");

    ASSERT_EQ(Qvctl("close"), 0);
    EXPECT_EQ(relay.WaitExit(30s), 0);
    EXPECT_EQ(JournalStartingWith("Console Shutdown").size(), 1u);
}

TEST_F(HostIntegrationTest, CloseEndsAPullBlockedInASocketCall)
{
    SilentServer server;
    std::string why;
    if (!server.Start("127.0.0.3", &why))
        GTEST_SKIP() << why;
    AddAccount("127.0.0.3", "alice", "secret");

    ChildProcess relay(Quorvex());
    ASSERT_TRUE(WaitForJournal("Console Startup"));
    for (int i = 0; i < 500 && Qvctl("running") != 0; ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(Qvctl("checkmail"), 0);
    for (int i = 0; i < 500 && server.Accepted() == 0; ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(server.Accepted(), 1);
    std::this_thread::sleep_for(300ms); // the fetcher now waits for the greeting

    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Qvctl("close"), 0);
    EXPECT_EQ(relay.WaitExit(30s), 0);
    // Far below the fetcher's own 60-second receive time-out and the host's 60-second bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    EXPECT_TRUE(LogLinesWith(m_install, "Timeout waiting for background transaction").empty());
    EXPECT_EQ(JournalStartingWith("Database Shutdown").size(), 0u) << "the real Database component ran";
    EXPECT_EQ(JournalStartingWith("PopProxy Shutdown").size(), 1u);
}

} // namespace
} // namespace hosttest
