#include "localpop/tests/ServerTestSupport.h"

#include "localpop/PopProxyLog.h"
#include "localpop/tests/LocalPopTestSupport.h"
#include "mailstore/CMsg.h"
#include "platform/sync/Sync.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/MessageCodec.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::test {

void ServerTest::SetUp()
{
    QV_START_TEST_DATABASE(db);
    // The server's log is opened once per process, in the installation folder of the first test
    // database (never the program's folder, which test programs running at once share), and is
    // trimmed to its size limit as it grows: each test starts it empty, so that what a test
    // counts in it is its own.
    if (truncate(qv::popdepot::PopProxyLog().GetPath().c_str(), 0) != 0 && errno != ENOENT)
        ADD_FAILURE() << "cannot empty the log " << qv::popdepot::PopProxyLog().GetPath();
    AddAccount("POP3", "mail.example.com", kUser, kPassword);
    port = UseFreePop3Port();
}

void ServerTest::TearDown()
{
    if (server) {
        EXPECT_TRUE(server->Stop());
    }
    server.reset();
}

std::string ServerLog()
{
    qv::popdepot::PopProxyLog().Flush();
    return ReadFile(qv::popdepot::PopProxyLog().GetPath());
}

long ServerTest::StoreMessage(const std::string& text)
{
    long id = StoreFile(qv::msg::StuffMessage(text));
    texts.push_back(text);
    return id;
}

long ServerTest::StoreFile(const std::string& bytes)
{
    std::string path = WriteMessageFile("stored-" + std::to_string(files.size() + 1), bytes);
    CMsg row;
    EXPECT_EQ(row.DBCreate(1, eTypeFetched, path.c_str(), 0, eStateProcessed, nullptr), 1);
    files.push_back(path);
    host.CountUnread();
    return row.GetID();
}

void ServerTest::StartServer(const qv::popdepot::ServerLimits& limits)
{
    server = std::make_unique<qv::popdepot::PopServer>(&host, limits);
    ASSERT_TRUE(server->Start());
    for (int i = 0; i < 200 && server->ListeningPort() == 0 && !server->Ended(); ++i)
        Sleep(50);
    ASSERT_EQ(server->ListeningPort(), port);
}

long ServerTest::StateOf(long id)
{
    CMsg row(id);
    return row.DBGetState(nullptr);
}

int ServerTest::Run(const std::vector<std::string>& argv, std::string* output)
{
    return RunProgram(argv, {}, output);
}

std::string ServerTest::Poplib(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"python3", SourceDir() + "/localpop/tests/pop3_clients.py"};
    argv.insert(argv.end(), args.begin(), args.begin() + 1);
    argv.insert(argv.end(), {std::to_string(port), kUser, kPassword});
    argv.insert(argv.end(), args.begin() + 1, args.end());
    std::string output;
    EXPECT_EQ(Run(argv, &output), 0) << output;
    return output;
}

ServerProcess::ServerProcess()
{
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(QV_SERVER_PROCESS), nullptr};
    if (posix_spawn(&m_pid, QV_SERVER_PROCESS, &actions, nullptr, argv, environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    m_input = input[1];
    // "listening PORT", or the end of its output when it could not start.
    std::string said;
    pollfd wait{output[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_pid > 0 && said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&wait, 1, 100) <= 0)
            continue;
        char chunk[64];
        ssize_t n = read(output[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        said.append(chunk, static_cast<std::size_t>(n));
    }
    close(output[0]);
    std::sscanf(said.c_str(), "listening %u", &m_port);
}

ServerProcess::~ServerProcess()
{
    if (m_input >= 0)
        close(m_input);
    if (m_pid > 0 && WaitExit(10) < 0)
        Kill();
}

int ServerProcess::Kill()
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, SIGKILL);
    return WaitExit(10);
}

int ServerProcess::WaitExit(int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        }
        if (done < 0 && errno != EINTR)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

} // namespace qv::test
