#pragma once
// A program started in the background by a test, with the test's environment (its registry
// store, runtime folder, ODBC settings and so on).

#include <chrono>
#include <string>
#include <vector>
#include <sys/types.h>

namespace hosttest {

class ChildProcess {
public:
    // extraEnvironment: "NAME=value" entries added to (or replacing) the test's environment.
    explicit ChildProcess(const std::string& program, const std::vector<std::string>& extraEnvironment = {});
    // argv[0] is the program, found on PATH when it names no folder.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {});
    // Kills the program when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The exit status (128 + signal when killed); -1 when it still runs after timeout.
    int WaitExit(std::chrono::milliseconds timeout);
    void Signal(int signal);

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
};

} // namespace hosttest
