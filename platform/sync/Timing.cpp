// Sleeping, the millisecond tick counter and thread priorities.

#include "platform/sync/Sync.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

// Nice values for the two lowered priorities: a lowest-priority thread still runs when the
// machine is busy, an idle one only when nothing else wants the processor.
constexpr int kNiceLowest = 10;
constexpr int kNiceIdle = 19;

} // namespace

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms); // wraps after 49.7 days, like the 32-bit counter
}

BOOL SetCurrentThreadPriority(int priority)
{
    if (priority > THREAD_PRIORITY_LOWEST)
        return TRUE;
    int target = priority <= THREAD_PRIORITY_IDLE ? kNiceIdle : kNiceLowest;
    // On Linux the nice value belongs to the thread (its tid), not to the whole process.
    auto tid = static_cast<id_t>(gettid());
    errno = 0;
    int current = getpriority(PRIO_PROCESS, tid);
    // Never raise a thread that already runs lower (raising it again needs privileges).
    if (errno == 0 && current < target)
        setpriority(PRIO_PROCESS, tid, target);
    return TRUE;
}
