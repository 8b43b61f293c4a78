#include "printing/printworker/PrintProgram.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qv::printworker {

namespace {

std::string VariableName(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

// The process environment with the extra entries in place of any of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& x : extra)
            replaced |= VariableName(x) == VariableName(entry);
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

int Spawn(const PrintProgram& program, pid_t* pid)
{
    std::vector<std::string> argv = program.argv;
    std::vector<std::string> environment = ChildEnvironment(program.extraEnvironment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* input = program.standardInput.empty() ? "/dev/null" : program.standardInput.c_str();
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
    // Nothing of the relay's own (database, sockets, log) is handed to the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, and the default signal handling.
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const bool searchPath = argv[0].find('/') == std::string::npos;
    const int rc = searchPath ? posix_spawnp(pid, argv[0].c_str(), &actions, &attributes, argvPointers.data(),
                                             envPointers.data())
                              : posix_spawn(pid, argv[0].c_str(), &actions, &attributes, argvPointers.data(),
                                            envPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// Waits up to ms for the process to end; true when it has ended (and *status is set).
bool WaitRound(pid_t pid, int pidfd, int ms, int* status)
{
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        int rc;
        do {
            rc = poll(&p, 1, ms);
        } while (rc < 0 && errno == EINTR);
    } else {
        // No process descriptors: look every 50 ms.
        for (int waited = 0; waited < ms; waited += 50) {
            if (waitpid(pid, status, WNOHANG) == pid)
                return true;
            usleep(50 * 1000);
        }
    }
    return waitpid(pid, status, WNOHANG) == pid;
}

// A descriptor that becomes readable when the process ends; -1 where the kernel has none.
int OpenProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// A program the wait gave up on is reaped when it ends, so it never lingers as a zombie.
void ReapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

ProgramResult RunPrintCommand(const PrintProgram& program, const std::function<bool()>& keepWaiting, int roundMs,
                              int maxRounds)
{
    ProgramResult result;
    if (program.argv.empty() || program.argv[0].empty()) {
        result.error = ENOENT;
        return result;
    }
    pid_t pid = 0;
    const int rc = Spawn(program, &pid);
    if (rc != 0) {
        result.error = rc;
        return result;
    }
    const int pidfd = OpenProcessDescriptor(pid);
    int status = 0;
    bool ended = false;
    for (int round = 0; round < maxRounds && !ended; ++round) {
        if (!keepWaiting()) {
            result.cancelled = true;
            break;
        }
        ended = WaitRound(pid, pidfd, roundMs, &status);
    }
    if (pidfd >= 0)
        close(pidfd);
    if (!ended) {
        result.kind = ProgramResult::StillRunning;
        ReapLater(pid);
    } else if (WIFEXITED(status)) {
        result.kind = ProgramResult::Exited;
        result.status = WEXITSTATUS(status);
    } else {
        result.kind = ProgramResult::Killed;
        result.status = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return result;
}

std::string DescribeProgramResult(const ProgramResult& result)
{
    switch (result.kind) {
    case ProgramResult::NotStarted:
        return std::strerror(result.error);
    case ProgramResult::Exited:
        return "exit status " + std::to_string(result.status);
    case ProgramResult::Killed:
        return "ended by signal " + std::to_string(result.status);
    case ProgramResult::StillRunning:
        return result.cancelled ? "no longer waited for (cancelled)" : "still running after 20 minutes";
    }
    return {};
}

} // namespace qv::printworker
