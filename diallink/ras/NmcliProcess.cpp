#include "diallink/ras/NmcliProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::ras {
namespace {

constexpr const char* kProgram = "nmcli";

// The caller's environment with LC_ALL=C in place of any LC_ALL of its own.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "LC_ALL=", 7) != 0)
            env.emplace_back(*e);
    }
    env.emplace_back("LC_ALL=C");
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts nmcli; its standard output goes to outputFd, or is dropped when outputFd is -1.
pid_t Spawn(const std::vector<std::string>& args, int outputFd)
{
    std::vector<std::string> argv{kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> cargv = Pointers(argv);
    std::vector<char*> cenv = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, kProgram, &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The folders of PATH, as the spawn searches them (the system's default path without PATH; an
// empty entry is the current folder).
std::vector<std::string> SearchFolders()
{
    std::string path;
    if (const char* env = std::getenv("PATH")) {
        path = env;
    } else {
        const std::size_t size = confstr(_CS_PATH, nullptr, 0);
        std::string buffer(size, '\0');
        if (size > 0)
            confstr(_CS_PATH, buffer.data(), size);
        path = buffer.c_str();
    }
    std::vector<std::string> folders;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = path.find(':', start);
        const std::string folder = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        folders.push_back(folder.empty() ? "." : folder);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return folders;
}

int StatusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus)) {
        // The spawn helper exits with 127 when the program cannot be executed.
        int code = WEXITSTATUS(waitStatus);
        return code == 127 ? kNmcliNotRun : code;
    }
    return kNmcliKilled;
}

int Reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return kNmcliNotRun;
    }
    return StatusOf(status);
}

} // namespace

bool NmcliInstalled()
{
    for (const std::string& folder : SearchFolders()) {
        const std::string file = folder + "/" + kProgram;
        struct stat info;
        if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

int RunNmcli(const std::vector<std::string>& args, std::string* output)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return kNmcliNotRun;
    pid_t pid = Spawn(args, pipeFds[1]);
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return kNmcliNotRun;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (output)
        *output = std::move(text);
    return Reap(pid);
}

NmcliProcess::~NmcliProcess()
{
    Stop();
    std::lock_guard lock(m_lock);
    if (m_pid > 0 && !m_ended) {
        m_ended = true;
        Reap(m_pid);
    }
}

bool NmcliProcess::Start(const std::vector<std::string>& args)
{
    // Under the lock, so that a Stop either comes first (nothing starts) or finds the child.
    std::lock_guard lock(m_lock);
    if (m_stopped)
        return false;
    m_pid = Spawn(args, -1);
    m_ended = false;
    return m_pid > 0;
}

int NmcliProcess::Wait()
{
    pid_t pid;
    {
        std::lock_guard lock(m_lock);
        if (m_pid <= 0 || m_ended)
            return kNmcliNotRun;
        pid = m_pid;
    }
    // Wait without reaping, so that the pid stays this child's until Stop can no longer use it.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR)
            break;
    }
    std::lock_guard lock(m_lock);
    m_ended = true;
    return Reap(pid);
}

void NmcliProcess::Stop()
{
    std::lock_guard lock(m_lock);
    m_stopped = true;
    if (m_pid > 0 && !m_ended)
        kill(m_pid, SIGTERM);
}

} // namespace qv::ras
