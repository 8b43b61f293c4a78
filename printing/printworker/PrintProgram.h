#pragma once
// Running a print program: a new process started without a shell, with the file as an argument
// of its own, waited for in rounds of 3 seconds while the run flag is set, for at most 400
// rounds (20 minutes) unless the caller names fewer. A program that is still running when the
// wait ends keeps running; it is reaped in the background when it ends. One that must not
// outlive the wait (endWhenGivenUp) is ended then, with every process of its process group.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace qv::printworker {

inline constexpr int kWaitRoundMs = 3000;
inline constexpr int kMaxWaitRounds = 400;

struct PrintProgram {
    // argv[0] is the program: a path, or a bare name looked for in PATH.
    std::vector<std::string> argv;
    // "NAME=value" entries set for the program only (replacing the process's own).
    std::vector<std::string> extraEnvironment;
    // A file read as the program's standard input; empty: /dev/null (or inputText).
    std::string standardInput;
    // Without standardInput: the program's standard input, handed over from memory.
    std::string inputText;
    // The program's standard error is kept (its last kKeptErrorBytes) in place of going to
    // this process's own.
    bool keepErrorOutput = false;
    // When the wait ends before the program does, its process group is sent SIGTERM, and SIGKILL
    // after kEndGraceMs unless the program has ended by then: the program ends what it started
    // in the meantime.
    bool endWhenGivenUp = false;
};

// How long a program that is ended (endWhenGivenUp) has to end its own work.
inline constexpr int kEndGraceMs = 10000;

// What is kept of a program's standard error: enough for its last lines.
inline constexpr std::size_t kKeptErrorBytes = 4096;

struct ProgramResult {
    enum Kind {
        NotStarted, // error holds the errno (ENOENT: no such program)
        Exited,     // status holds the exit status
        Killed,     // status holds the signal
        StillRunning, // the wait ended: the run flag was cleared (cancelled) or the rounds ran out
        Ended,        // the same, and the program was ended with its process group (endWhenGivenUp)
    } kind = NotStarted;
    int error = 0;
    int status = 0;
    bool cancelled = false; // StillRunning, Ended: because the run flag was cleared
    int waitedSeconds = 0;  // StillRunning, Ended: how long the wait lasted
    std::string errorOutput; // keepErrorOutput: the end of what the program wrote to its standard error
};

// keepWaiting is asked before each round; the wait ends when it says false.
ProgramResult RunPrintCommand(const PrintProgram& program, const std::function<bool()>& keepWaiting,
                              int roundMs = kWaitRoundMs, int maxRounds = kMaxWaitRounds);

// The result in words, for log lines and notices ("exit status 3", "killed by signal 9", ...).
std::string DescribeProgramResult(const ProgramResult& result);

} // namespace qv::printworker
