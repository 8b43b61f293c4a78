#include "TestHttpServer.h"

#include "platform/testsupport/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace qv::test {

namespace {

// Reads the "PORT <n>" line. The interpreter starts in a second or two, much later on a machine
// busy with parallel builds and tests, hence the generous limit.
unsigned short ReadPort(int fd)
{
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        char c[64];
        ssize_t n = read(fd, c, sizeof c);
        if (n <= 0)
            break;
        line.append(c, static_cast<std::size_t>(n));
    }
    if (line.rfind("PORT ", 0) != 0)
        return 0;
    return static_cast<unsigned short>(std::atoi(line.c_str() + 5));
}

} // namespace

TestHttpServer::TestHttpServer(const std::vector<std::string>& extraArgs)
    : TestHttpServer("platform/inet/tests/http_test_server.py", extraArgs)
{
}

TestHttpServer::TestHttpServer(const std::string& script, const std::vector<std::string>& extraArgs)
{
    std::vector<std::string> args{"python3", SourceDir() + "/" + script};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    if (m_pid > 0)
        m_port = ReadPort(out[0]);
    close(out[0]);
}

TestHttpServer::~TestHttpServer()
{
    if (m_stdin >= 0)
        close(m_stdin);
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

} // namespace qv::test
