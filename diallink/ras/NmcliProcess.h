#pragma once
// Runs NetworkManager's command-line client, nmcli, without a shell: every argument reaches it as
// one argument, whatever characters it holds. Only the standard output is kept; the error output
// is dropped. The client runs with LC_ALL=C so its answers do not depend on the user's language.

#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qv::ras {

// The exit status given when nmcli cannot be run at all (not installed) or ended by a signal.
constexpr int kNmcliNotRun = -1;
constexpr int kNmcliKilled = -2;

// nmcli is an executable file in a folder of PATH (the folders posix_spawnp searches).
bool NmcliInstalled();

// Runs "nmcli args..." to its end. Returns its exit status (kNmcliNotRun when it could not be
// started) and, when output is given, everything it wrote to standard output.
int RunNmcli(const std::vector<std::string>& args, std::string* output = nullptr);

// One nmcli run that another thread may stop (a connection attempt that is hung up).
class NmcliProcess {
public:
    NmcliProcess() = default;
    NmcliProcess(const NmcliProcess&) = delete;
    NmcliProcess& operator=(const NmcliProcess&) = delete;
    ~NmcliProcess();

    // Starts it with its output dropped; false when nmcli cannot be started or Stop came first.
    bool Start(const std::vector<std::string>& args);
    // Waits for the end: the exit status, or kNmcliKilled after Stop or another signal.
    int Wait();
    // Ends the run if it still goes on. Any thread; harmless before Start and after the end.
    void Stop();

private:
    std::mutex m_lock;
    pid_t m_pid = -1;
    bool m_ended = false;   // the child has exited; its pid may not be signalled any more
    bool m_stopped = false; // Stop was called: a later Start starts nothing
};

} // namespace qv::ras
