// Starting and stopping the local POP3 server: the PopProxy component through COM (with a stop
// that cannot finish in time), the stop with a client connected, a port that is already taken,
// and the named event "LocalPop3ServerEventName".

#include "interfaces/IComponent.h"
#include "localpop/LocalPop3Event.h"
#include "localpop/PopProxyLog.h"
#include "localpop/tests/LocalPopTestSupport.h"
#include "localpop/tests/PopTestClient.h"
#include "localpop/tests/ServerTestSupport.h"
#include "localpop/tests/TestHost.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CNamedLogFile.h"
#include "platform/registry/Registry.h"
#include "platform/sync/Sync.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using qv::test::PopTestClient;
using qv::test::ServerTest;

std::string ReadText(HKEY root, const std::string& path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char text[600] = {};
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? text : "<no value>";
}

void Regsvr(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {qv::test::BinDir() + "/regsvr"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    ASSERT_EQ(qv::test::RunProgram(argv, {}, &output), 0) << output;
}

// Connects until the server greets (it starts on a thread of its own); false after 10 s.
bool WaitForGreeting(unsigned port)
{
    for (int i = 0; i < 200; ++i) {
        PopTestClient client(port);
        if (client.Greeting() == "+OK POP3 server ready.\r\n")
            return true;
        Sleep(50);
    }
    return false;
}

bool HasStatus(const qv::test::TestHost& host, const std::string& part)
{
    for (const std::string& text : host.Statuses()) {
        if (text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

const std::string kLibrary = qv::test::BinDir() + "/libPopDepot.so";

TEST_F(ServerTest, ComponentRegistersStartsAndStops)
{
    ASSERT_NO_FATAL_FAILURE(Regsvr({"-q", kLibrary}));
    const std::string clsid = qv::com::ToString(CLSID_PopProxy);
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, ""), "POP3 Server Proxy");
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, "PopProxy\\CLSID", ""), clsid);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\PopProxy", "Class"), clsid);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\PopProxy", "Interface"),
              qv::com::ToString(IID_IPopProxy));

    CLSID byProgId{};
    ASSERT_EQ(CLSIDFromProgID("PopProxy", &byProgId), S_OK);
    IPopProxy* proxy = nullptr;
    ASSERT_EQ(CoCreateInstance(byProgId, nullptr, CLSCTX_INPROC_SERVER, IID_IPopProxy, reinterpret_cast<void**>(&proxy)),
              S_OK);
    IUnknown* other = nullptr;
    EXPECT_EQ(proxy->QueryInterface(IID_IComponent, reinterpret_cast<void**>(&other)), S_OK);
    other->Release();
    EXPECT_EQ(proxy->QueryInterface(IID_IUtility, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);

    long id = StoreMessage("Subject: hello\r\n\r\nbody\r\n");
    EXPECT_EQ(proxy->Startup(&host), 0);
    ASSERT_TRUE(WaitForGreeting(port));
    EXPECT_EQ(Poplib({"session", "stat", "dele:1", "quit"}),
              "+OK POP3 server ready.\n> stat\n1 24\n> dele:1\n+OK Message 1 deleted.\n> quit\n"
              "+OK POP3 server breaking connection.\n");
    // Once per process: a second Startup starts nothing new.
    EXPECT_EQ(proxy->Startup(&host), 0);

    // Another writer holds the database: the stop's commit of the deleted message must wait, and
    // Shutdown answers 1053. (The server starts once per process, so this is the one test that
    // starts the component.)
    {
        CDBConnection holder;
        ASSERT_EQ(holder.DBBeginTransaction(), 1);
        ASSERT_EQ(holder.DBExecute("UPDATE Message SET MessageDateTime = 1 WHERE ID = ?", {id}), 1);
        EXPECT_EQ(proxy->Shutdown(), 1053);
        ASSERT_EQ(holder.DBRollbackTransaction(), 1);
    }
    // The server ends once the database is free and retires the message on its way out.
    for (int i = 0; i < 200 && StateOf(id) != eStateRetired; ++i)
        Sleep(50);
    EXPECT_EQ(StateOf(id), eStateRetired);
    EXPECT_EQ(proxy->Shutdown(), 0);
    EXPECT_FALSE(PopTestClient(port).Connected());
    EXPECT_EQ(proxy->Release(), 0u);
    EXPECT_EQ(host.LogLines(),
              (std::vector<std::string>{"2 Pop Proxy: Initializing Pop Proxy engine",
                                        "2 Pop Proxy: Initializing Pop Proxy engine",
                                        "2 Pop Proxy: Shutting down Pop Proxy.",
                                        "2 Pop Proxy: Shutting down Pop Proxy."}));

    ASSERT_NO_FATAL_FAILURE(Regsvr({"-q", "-u", kLibrary}));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, ""), "<no key>");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\PopProxy", "Class"), "<no key>");
}

TEST_F(ServerTest, StopsWithinItsLimitWhileAClientIsConnected)
{
    long id = StoreMessage("Subject: hello\r\n\r\nbody\r\n");
    StartServer();
    PopTestClient idle(port), reading(port);
    ASSERT_TRUE(idle.LogOn(qv::test::kUser, qv::test::kPassword));
    ASSERT_TRUE(reading.LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(reading.Command("DELE 1"), "+OK Message 1 deleted.\r\n");

    Clock::time_point start = Clock::now();
    EXPECT_TRUE(server->Stop());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(qv::popdepot::PopServer::kStopRounds));
    EXPECT_TRUE(server->Ended());
    EXPECT_EQ(idle.ReadToEnd(), "");
    // A connection that the stop ended had not said QUIT: its mark is dropped.
    EXPECT_EQ(StateOf(id), eStateProcessed);
}

// A mail program that polls as the relay starts gets the maildrop as it is, not an empty one:
// the host has not counted the ready messages yet (its count says 0, as before its first count).
TEST_F(ServerTest, TheFirstLogOnAfterAStartGetsEveryReadyMessage)
{
    StoreMessage("Subject: one\r\n\r\nbody\r\n");
    StoreMessage("Subject: two\r\n\r\nbody\r\n");
    qv::test::TestHost uncounted;
    ASSERT_EQ(uncounted.GetUnreadCount(), 0);
    server = std::make_unique<qv::popdepot::PopServer>(&uncounted);
    ASSERT_TRUE(server->Start());
    // Logs on as soon as the port answers.
    std::unique_ptr<PopTestClient> mailProgram;
    for (auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end; Sleep(5)) {
        mailProgram = std::make_unique<PopTestClient>(port);
        if (mailProgram->Connected())
            break;
    }
    ASSERT_TRUE(mailProgram->LogOn(qv::test::kUser, qv::test::kPassword));
    EXPECT_EQ(mailProgram->Command("STAT"),
              "+OK 2 " + std::to_string(texts[0].size() + texts[1].size()) + "\r\n");
    EXPECT_EQ(mailProgram->Command("QUIT"), "+OK POP3 server breaking connection.\r\n");
    EXPECT_TRUE(server->Stop());
    server.reset(); // before the host it was given
}

TEST_F(ServerTest, PortInUseIsLoggedAndShown)
{
    WinsockSocket taken;
    ASSERT_TRUE(taken.Create(static_cast<WORD>(port), SOCK_STREAM, "127.0.0.1"));
    ASSERT_TRUE(taken.Listen(1));
    server = std::make_unique<qv::popdepot::PopServer>(&host);
    ASSERT_TRUE(server->Start());
    for (int i = 0; i < 200 && !server->Ended(); ++i)
        Sleep(50);
    ASSERT_TRUE(server->Ended());
    EXPECT_EQ(server->ExitCode(), WSAEADDRINUSE);
    const std::string text = "Port " + std::to_string(port) + " already in use!";
    EXPECT_TRUE(HasStatus(host, text));
    EXPECT_NE(qv::test::ReadFile(qv::popdepot::PopProxyLog().GetPath()).find("Error      Pop Proxy\t" + text),
              std::string::npos);
    EXPECT_TRUE(server->Stop());
}

TEST_F(ServerTest, ServerEventFollowsTheSocketHookSetting)
{
    using qv::popdepot::kServerEventName;
    using qv::popdepot::kSocketHookKey;
    // A missing key: the event starts set.
    StartServer();
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, kServerEventName);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(IsEventSignalled(event));
    CloseHandle(event);
    EXPECT_TRUE(server->Stop());
    EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, kServerEventName), nullptr); // closed with the listener

    // The key without the value: the value is written as 0 and the event starts set.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSocketHookKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    server.reset();
    StartServer();
    DWORD value = 7, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "SetInitialHookSuspend", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(server->Stop());

    // A non-zero value: the event starts reset.
    value = 1;
    ASSERT_EQ(RegSetValueExA(key, "SetInitialHookSuspend", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
    server.reset();
    StartServer();
    event = OpenEventA(SYNCHRONIZE, FALSE, kServerEventName);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(IsEventSignalled(event));
    CloseHandle(event);
}

// An Error or a Warning is in the log file before the reply it tells of goes out: the server,
// killed (SIGKILL) as soon as the client has that reply, has written it all the same. Each kind
// of line is killed after in three rounds, each with a server of its own.
TEST_F(ServerTest, ErrorsAndWarningsReachTheFileBeforeTheirReplyGoesOut)
{
    StoreMessage("Subject: gone\r\n\r\nbody\r\n");
    const std::string log = CLogFile().GetPath(); // the server's: in this test's installation
    const std::string aside = files[0] + ".aside";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            // A refused log-on: a Warning.
            ASSERT_TRUE(truncate(log.c_str(), 0) == 0 || errno == ENOENT);
            qv::test::ServerProcess relay;
            ASSERT_NE(relay.Port(), 0u);
            PopTestClient guesser(relay.Port());
            ASSERT_EQ(guesser.Command("USER alice"), "+OK Please send PASS command.\r\n");
            ASSERT_EQ(guesser.Command("PASS wrong " + std::to_string(round)),
                      "-ERR Invalid user ID or password, please try again.\r\n");
            EXPECT_EQ(relay.Kill(), 128 + SIGKILL);
            EXPECT_NE(qv::test::ReadFile(log).find(" Warning    Pop Proxy\tLog-on refused for the user \"alice\"\n"),
                      std::string::npos)
                << qv::test::ReadFile(log);
        }
        {
            // RETR of a message whose file went after the log-on: an Error.
            ASSERT_EQ(truncate(log.c_str(), 0), 0);
            qv::test::ServerProcess relay;
            ASSERT_NE(relay.Port(), 0u);
            PopTestClient mailProgram(relay.Port());
            ASSERT_TRUE(mailProgram.LogOn(qv::test::kUser, qv::test::kPassword));
            ASSERT_EQ(rename(files[0].c_str(), aside.c_str()), 0);
            const std::string refusal = mailProgram.Command("RETR 1");
            ASSERT_TRUE(refusal.starts_with("-ERR")) << refusal;
            EXPECT_EQ(relay.Kill(), 128 + SIGKILL);
            ASSERT_EQ(rename(aside.c_str(), files[0].c_str()), 0); // for the next round
            EXPECT_NE(qv::test::ReadFile(log).find(" Error      Pop Proxy\tServer:" + refusal.substr(0, refusal.size() - 2) + "\n"),
                      std::string::npos)
                << qv::test::ReadFile(log);
        }
    }
}

} // namespace
