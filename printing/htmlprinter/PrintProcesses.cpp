#include "printing/htmlprinter/PrintProcesses.h"

#include "printing/htmlprinter/HtmlPrinterLaunch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::htmlprinter {

namespace {

using Clock = std::chrono::steady_clock;

// How often root's HtmlPrinter looks whether the print ended or is to be given up.
constexpr int kLookMs = 20;
// How long root's HtmlPrinter waits for the supervisor once it gave the print up.
constexpr std::chrono::seconds kSupervisorEndTime{5};
// How long the supervisor waits for the processes it killed to be gone.
constexpr std::chrono::seconds kReapTime{3};
// Rounds of stopping the processes below the supervisor: each stops those that the last round
// did not see (started before they were stopped). A process tree that still grows after so many
// rounds is killed as it stands.
constexpr int kStopRounds = 64;
// A chain of parents longer than this leads nowhere (the kernel allows no such tree).
constexpr int kMaxAncestors = 4096;

const int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// execve's form of a list of texts: pointers into them, and a null pointer at the end.
std::vector<char*> NullEnded(std::vector<std::string>& texts)
{
    std::vector<char*> pointers(texts.size() + 1, nullptr);
    std::transform(texts.begin(), texts.end(), pointers.begin(), [](std::string& text) { return text.data(); });
    return pointers;
}

// The parent of the process as /proc tells it; 0 when it is gone.
pid_t ParentOf(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[1024];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    // "pid (name) state ppid ...": the name may hold blanks and parentheses; it ends at the last ')'.
    const char* end = nullptr;
    for (const char* c = text; *c; ++c)
        if (*c == ')')
            end = c;
    char state = 0;
    int parent = 0;
    if (!end || std::sscanf(end + 1, " %c %d", &state, &parent) != 2)
        return 0;
    return parent;
}

// Every process of the machine and its parent.
std::unordered_map<pid_t, pid_t> Parents()
{
    std::unordered_map<pid_t, pid_t> parents;
    DIR* proc = opendir("/proc");
    if (!proc)
        return parents;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        if (const pid_t parent = ParentOf(static_cast<pid_t>(pid)))
            parents[static_cast<pid_t>(pid)] = parent;
    }
    closedir(proc);
    return parents;
}

// Whether ancestor is among the process's parents; parentOf tells each one's parent.
template <class ParentOfFunction>
bool IsBelow(pid_t pid, pid_t ancestor, ParentOfFunction parentOf)
{
    for (int hops = 0; hops < kMaxAncestors && pid > 1; ++hops) {
        pid = parentOf(pid);
        if (pid == ancestor)
            return true;
    }
    return false;
}

std::vector<pid_t> ProcessesBelow(pid_t ancestor)
{
    const std::unordered_map<pid_t, pid_t> parents = Parents();
    const auto parentOf = [&parents](pid_t pid) {
        const auto found = parents.find(pid);
        return found == parents.end() ? 0 : found->second;
    };
    std::vector<pid_t> below;
    for (const auto& [pid, parent] : parents)
        if (IsBelow(pid, ancestor, parentOf))
            below.push_back(pid);
    return below;
}

// A descriptor of the process itself, whatever number the kernel later gives to another; -1
// where the kernel has none.
int ProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

void Signal(int descriptor, pid_t pid, int signal)
{
#ifdef SYS_pidfd_send_signal
    if (descriptor >= 0) {
        (void)syscall(SYS_pidfd_send_signal, descriptor, signal, nullptr, 0);
        return;
    }
#endif
    (void)descriptor;
    (void)kill(pid, signal);
}

void ReapChildren()
{
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
}

// Stops every process below this one until no new one shows, then kills them all and reaps
// what comes back to this one. True when none is left.
bool EndEveryProcessBelow()
{
    const pid_t self = getpid();
    std::map<pid_t, int> stopped; // each with its process descriptor
    for (int round = 0; round < kStopRounds; ++round) {
        bool fresh = false;
        for (pid_t pid : ProcessesBelow(self)) {
            if (stopped.contains(pid))
                continue;
            const int descriptor = ProcessDescriptor(pid);
            // Still below: the number was not given to another process since /proc was read.
            if (!IsBelow(pid, self, ParentOf)) {
                if (descriptor >= 0)
                    close(descriptor);
                continue;
            }
            Signal(descriptor, pid, SIGSTOP);
            stopped[pid] = descriptor;
            fresh = true;
        }
        if (!fresh)
            break;
    }
    for (const auto& [pid, descriptor] : stopped) {
        Signal(descriptor, pid, SIGKILL);
        if (descriptor >= 0)
            close(descriptor);
    }
    // Those whose parent was killed come to this one (the subreaper) to be reaped.
    for (const Clock::time_point end = Clock::now() + kReapTime; Clock::now() < end;) {
        ReapChildren();
        if (ProcessesBelow(self).empty())
            return true;
        usleep(10 * 1000);
    }
    return false;
}

// The supervisor (see PrintProcesses.h): runs the account's HtmlPrinter and ends every process
// of the print once it ends or the lifeline (a pipe's reading end) says root's HtmlPrinter gave
// the print up or ended. Its exit status is the account's HtmlPrinter's.
int Supervise(int lifeline, const PrintAccount& account, const std::string& folder, char* const* argv,
              char* const* environment)
{
    // A signal to root's HtmlPrinter's process group (or a terminal's) does not end it.
    (void)setpgid(0, 0);
    for (int signal : kTerminationSignals)
        (void)std::signal(signal, SIG_IGN);
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("HtmlPrinter: cannot take in the processes of the print");
        return kHtmlPrinterFailed;
    }
    const pid_t print = fork();
    if (print < 0)
        return kHtmlPrinterFailed;
    if (print == 0) {
        for (int signal : kTerminationSignals)
            (void)std::signal(signal, SIG_DFL);
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing > STDIN_FILENO && dup2(nothing, STDIN_FILENO) == STDIN_FILENO && close(nothing) == 0 &&
            chdir(folder.c_str()) == 0 && setgroups(0, nullptr) == 0 && setgid(account.gid) == 0 &&
            setuid(account.uid) == 0)
            execve("/proc/self/exe", argv, environment);
        _exit(kHtmlPrinterFailed);
    }
    int status = kHtmlPrinterTimedOut;
    for (bool ended = false; !ended;) {
        pollfd watch{lifeline, POLLIN, 0};
        const int ready = poll(&watch, 1, kLookMs);
        int childStatus = 0;
        for (pid_t reaped; (reaped = waitpid(-1, &childStatus, WNOHANG)) > 0;) {
            if (reaped == print) {
                status = WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : kHtmlPrinterFailed;
                ended = true;
            }
        }
        if (ready != 0)
            break; // root's HtmlPrinter gave the print up, or ended
    }
    if (!EndEveryProcessBelow())
        std::fprintf(stderr, "HtmlPrinter: %ssome processes of the print account's print could not be ended\n",
                     kHtmlPrinterWarning);
    return status;
}

} // namespace

int RunPrintProcesses(const PrintAccount& account, const std::string& folder, std::vector<std::string> argv,
                      std::vector<std::string> environment, const std::function<bool()>& giveUp)
{
    std::vector<char*> args = NullEnded(argv);
    std::vector<char*> env = NullEnded(environment);
    int lifeline[2];
    if (pipe2(lifeline, O_CLOEXEC) != 0)
        return kHtmlPrinterFailed;
    const pid_t supervisor = fork();
    if (supervisor == 0) {
        close(lifeline[1]);
        _exit(Supervise(lifeline[0], account, folder, args.data(), env.data()));
    }
    close(lifeline[0]);
    if (supervisor < 0) {
        close(lifeline[1]);
        return kHtmlPrinterFailed;
    }
    (void)setpgid(supervisor, supervisor);
    int status = 0;
    bool givenUp = false;
    Clock::time_point endBy;
    for (;;) {
        const pid_t ended = waitpid(supervisor, &status, WNOHANG);
        if (ended == supervisor)
            break;
        if (!givenUp && (giveUp() || (ended < 0 && errno != EINTR))) {
            givenUp = true;
            close(lifeline[1]); // the supervisor ends the print
            lifeline[1] = -1;
            endBy = Clock::now() + kSupervisorEndTime;
        }
        if (givenUp && Clock::now() >= endBy) {
            std::fprintf(stderr, "HtmlPrinter: %sthe processes of the print did not end within %d seconds\n",
                         kHtmlPrinterWarning, static_cast<int>(kSupervisorEndTime.count()));
            (void)kill(supervisor, SIGKILL);
            while (waitpid(supervisor, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        usleep(kLookMs * 1000);
    }
    if (lifeline[1] >= 0)
        close(lifeline[1]);
    if (givenUp)
        return kHtmlPrinterTimedOut;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kHtmlPrinterFailed;
}

} // namespace qv::htmlprinter
