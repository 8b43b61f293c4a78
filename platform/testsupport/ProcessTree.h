#pragma once
// The processes a test's program started, and theirs: to show that none outlives what should
// end it.

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qv::test {

// The processes below pid (its children, theirs, and so on) as /proc shows them now.
std::vector<pid_t> ProcessesBelow(pid_t pid);

// Of the processes, those that still run once they had timeout to end (one that has ended but
// is not reaped yet counts as ended).
std::vector<pid_t> StillRunningAfter(const std::vector<pid_t>& pids, std::chrono::milliseconds timeout);

// The file name of the process's program ("" when it is gone).
std::string ProgramOf(pid_t pid);

// Waits up to timeout until a process of the program runs below pid; true when one does.
// *processes gets the processes below pid as they were last seen.
bool WaitForProgramBelow(pid_t pid, const std::string& program, std::chrono::milliseconds timeout,
                         std::vector<pid_t>* processes);

} // namespace qv::test
