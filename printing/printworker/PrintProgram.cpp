#include "printing/printworker/PrintProgram.h"

#include "platform/registry/RegFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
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

// A descriptor of an anonymous file in memory that holds text, read from its start; -1 on failure.
int MemoryFile(const std::string& text)
{
    const int fd = memfd_create("print-input", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!qv::registry::WriteAll(fd, text) || lseek(fd, 0, SEEK_SET) != 0) {
        const int error = errno ? errno : EIO;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The descriptors handed to the program besides its arguments: its standard input from memory,
// and the pipe that its standard error goes into. Closed with the object (the program keeps its
// own copies).
struct ChildStreams {
    int input = -1;
    int errorsRead = -1;
    int errorsWrite = -1;
    ~ChildStreams()
    {
        for (int fd : {input, errorsRead, errorsWrite})
            if (fd >= 0)
                close(fd);
    }
};

int Spawn(const PrintProgram& program, pid_t* pid, ChildStreams* streams)
{
    std::vector<std::string> argv = program.argv;
    std::vector<std::string> environment = ChildEnvironment(program.extraEnvironment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(environment);

    const bool fromMemory = program.standardInput.empty() && !program.inputText.empty();
    if (fromMemory && (streams->input = MemoryFile(program.inputText)) < 0)
        return errno;
    if (program.keepErrorOutput) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return errno;
        streams->errorsRead = fds[0];
        streams->errorsWrite = fds[1];
        fcntl(streams->errorsRead, F_SETFL, O_NONBLOCK);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fromMemory) {
        posix_spawn_file_actions_adddup2(&actions, streams->input, STDIN_FILENO);
    } else {
        const char* input = program.standardInput.empty() ? "/dev/null" : program.standardInput.c_str();
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
    }
    if (streams->errorsWrite >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams->errorsWrite, STDERR_FILENO);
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
    // Only the program writes into the pipe now: it reads as ended once the program's copies close.
    if (streams->errorsWrite >= 0) {
        close(streams->errorsWrite);
        streams->errorsWrite = -1;
    }
    return rc;
}

// Reads what the program wrote to its standard error so far, keeping the end of it; false at
// the end of the stream.
bool ReadErrors(int fd, std::string* kept)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        kept->append(buffer, static_cast<std::size_t>(n));
        if (kept->size() > kKeptErrorBytes)
            kept->erase(0, kept->size() - kKeptErrorBytes);
    }
}

// Waits up to ms for the process to end, reading its standard error meanwhile when *errors is
// open (closed at its end); true when it has ended (and *status is set).
bool WaitRound(pid_t pid, int pidfd, int ms, int* status, int* errors, std::string* kept)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (waitpid(pid, status, WNOHANG) == pid) {
            // What it wrote last is in the pipe already; a process it left behind may hold the
            // pipe open, so nothing more is waited for.
            if (*errors >= 0)
                (void)ReadErrors(*errors, kept);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched[2];
        nfds_t count = 0;
        if (pidfd >= 0)
            watched[count++] = {pidfd, POLLIN, 0};
        if (*errors >= 0)
            watched[count++] = {*errors, POLLIN, 0};
        // No process descriptors: look every 50 ms.
        const int timeout = static_cast<int>(pidfd >= 0 ? left.count() : std::min<long>(left.count(), 50));
        if (poll(watched, count, timeout) < 0 && errno != EINTR)
            usleep(50 * 1000);
        if (*errors >= 0 && !ReadErrors(*errors, kept)) {
            close(*errors);
            *errors = -1;
        }
    }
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

// Ends the program that the wait gave up on, with its process group: SIGTERM, and SIGKILL
// after the grace time unless it ended by then. The program is reaped.
void EndProcessGroup(pid_t pid, int pidfd, int* errors, std::string* kept)
{
    (void)kill(-pid, SIGTERM);
    int status = 0;
    if (WaitRound(pid, pidfd, kEndGraceMs, &status, errors, kept))
        return;
    (void)kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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
    ChildStreams streams;
    const int rc = Spawn(program, &pid, &streams);
    if (rc != 0) {
        result.error = rc;
        return result;
    }
    const int pidfd = OpenProcessDescriptor(pid);
    int status = 0;
    bool ended = false;
    int round = 0;
    for (; round < maxRounds && !ended; ++round) {
        if (!keepWaiting()) {
            result.cancelled = true;
            break;
        }
        ended = WaitRound(pid, pidfd, roundMs, &status, &streams.errorsRead, &result.errorOutput);
    }
    if (!ended && program.endWhenGivenUp) {
        EndProcessGroup(pid, pidfd, &streams.errorsRead, &result.errorOutput);
        result.kind = ProgramResult::Ended;
    } else if (!ended) {
        result.kind = ProgramResult::StillRunning;
        ReapLater(pid);
    }
    if (pidfd >= 0)
        close(pidfd);
    if (!ended) {
        result.waitedSeconds = static_cast<int>(static_cast<long long>(round) * roundMs / 1000);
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
        return result.cancelled ? "no longer waited for (cancelled)"
                                : "still running after " + std::to_string(result.waitedSeconds) + " s";
    case ProgramResult::Ended:
        return result.cancelled ? "ended with all its processes (cancelled)"
                                : "ended with all its processes: it was still running after " +
                                      std::to_string(result.waitedSeconds) + " s";
    }
    return {};
}

} // namespace qv::printworker
