#pragma once
// A running local POP3 server for the integration tests: a fresh SQLite mail store, an account,
// the "POP3" setting on a free port, the server started on it, and stored messages.

#include "localpop/PopServer.h"
#include "localpop/tests/TestHost.h"
#include "mailstore/CMsg.h"
#include "mailstore/tests/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qv::test {

inline constexpr const char* kUser = "alice";
inline constexpr const char* kPassword = "secret word"; // with a blank, as PASS must take it

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a message: its text becomes a message file in the stored form (dot-stuffed, with
    // the end line) and a Message row of user 1 in state 4. Its row ID.
    long StoreMessage(const std::string& text);
    // Stores a message file of exactly these bytes (a damaged one, say) and its row.
    long StoreFile(const std::string& bytes);
    // Starts the server and waits until it listens.
    void StartServer(const qv::popdepot::ServerLimits& limits = {});
    // The state of a Message row.
    long StateOf(long id);

    // Runs a program (no shell); its exit status; its output (stdout and stderr) in *output.
    int Run(const std::vector<std::string>& argv, std::string* output);
    // tests/pop3_clients.py with the port, user and password, then args.
    std::string Poplib(const std::vector<std::string>& args);

    TestDatabase db;
    TestHost host;
    unsigned port = 0;
    std::unique_ptr<qv::popdepot::PopServer> server;
    std::vector<std::string> files; // the stored files, in row order
    std::vector<std::string> texts; // the messages' texts, in row order (what RETR sends unstuffed)
};

// The server's log as it stands, with every line logged so far (the server writes its lines a
// batch at a time).
std::string ServerLog();

// The server in a process of its own (localpop_server_process), serving the test's
// installation (the child takes the test's environment: its registry store and data source).
class ServerProcess {
public:
    // Starts it and waits (30 s at most) until it listens.
    ServerProcess();
    // Ends it when it still runs: closes its input, and kills it when it has not ended in 10 s.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The port it listens on; 0 when it does not.
    unsigned Port() const { return m_port; }
    // Kills it at once (SIGKILL): nothing of it runs on. Its exit status (128 + signal).
    int Kill();

private:
    int WaitExit(int seconds);

    pid_t m_pid = -1;
    int m_input = -1;
    unsigned m_port = 0;
};

} // namespace qv::test
