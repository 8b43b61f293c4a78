#include "ChildProcess.h"

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace hosttest {

namespace {

// The test's environment for a program it starts. Under AddressSanitizer the ODBC installer
// library is kept loaded in the program, as the test process keeps it (TestDatabase.h): the
// driver manager unloads it at every shutdown of the ODBC environment, and what it never frees
// would then be reported as leaks of an unknown module instead of being suppressed by name.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e)
        entries.emplace_back(*e);
#if defined(__SANITIZE_ADDRESS__)
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    for (std::string& entry : entries)
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
            asan = entry + ":verify_asan_link_order=0";
            entry.clear();
        }
    std::erase(entries, std::string());
    entries.push_back(asan);
    entries.push_back("LD_PRELOAD=libodbcinst.so.2");
#endif
    return entries;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& extraEnvironment)
    : ChildProcess(std::vector<std::string>{program}, extraEnvironment)
{
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment)
{
    std::vector<std::string> environment = ChildEnvironment();
    for (const std::string& extra : extraEnvironment) {
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(environment, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        environment.push_back(extra);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    if (argv.empty() || posix_spawnp(&m_pid, argv[0].c_str(), nullptr, nullptr, args.data(), envp.data()) != 0)
        m_pid = -1;
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_exited) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

int ChildProcess::WaitExit(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_exited && m_pid > 0) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_status;
}

void ChildProcess::Signal(int signal)
{
    if (m_pid > 0 && !m_exited)
        kill(m_pid, signal);
}

} // namespace hosttest
