#include "platform/testsupport/ProcessTree.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace qv::test {

namespace {

// The state letter and the parent of the process, from /proc/<pid>/stat; false when it is gone.
bool ReadStat(pid_t pid, char* state, pid_t* parent)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name ends at the last ')'.
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos)
        return false;
    std::istringstream rest(text.substr(end + 1));
    return static_cast<bool>(rest >> *state >> *parent);
}

} // namespace

std::vector<pid_t> ProcessesBelow(pid_t pid)
{
    std::map<pid_t, pid_t> parents;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        char state = 0;
        pid_t parent = 0;
        if (ReadStat(std::stoi(name), &state, &parent))
            parents[std::stoi(name)] = parent;
    }
    std::vector<pid_t> below;
    for (const auto& [process, parent] : parents) {
        pid_t at = parent;
        for (int hops = 0; hops < 4096 && at > 1 && at != pid; ++hops) {
            const auto found = parents.find(at);
            at = found == parents.end() ? 0 : found->second;
        }
        if (at == pid)
            below.push_back(process);
    }
    return below;
}

std::vector<pid_t> StillRunningAfter(const std::vector<pid_t>& pids, std::chrono::milliseconds timeout)
{
    std::vector<pid_t> running;
    for (const auto end = std::chrono::steady_clock::now() + timeout;;) {
        running.clear();
        for (pid_t pid : pids) {
            char state = 0;
            pid_t parent = 0;
            if (ReadStat(pid, &state, &parent) && state != 'Z' && state != 'X')
                running.push_back(pid);
        }
        if (running.empty() || std::chrono::steady_clock::now() >= end)
            return running;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ProgramOf(pid_t pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename().string();
}

bool WaitForProgramBelow(pid_t pid, const std::string& program, std::chrono::milliseconds timeout,
                         std::vector<pid_t>* processes)
{
    for (const auto end = std::chrono::steady_clock::now() + timeout;;) {
        *processes = ProcessesBelow(pid);
        for (pid_t process : *processes)
            if (ProgramOf(process) == program)
                return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace qv::test
