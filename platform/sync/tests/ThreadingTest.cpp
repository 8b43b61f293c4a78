#include "platform/sync/Sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

int NiceOf(pid_t tid)
{
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs)); // the owner enters again
    BOOL otherGotIt = TRUE;
    std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGotIt);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGotIt = TryEnterCriticalSection(&cs);
        if (otherGotIt)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGotIt);
    DeleteCriticalSection(&cs);
}

TEST(Timing, TickCountAdvancesWithSleep)
{
    DWORD before = GetTickCount();
    Sleep(50);
    DWORD elapsed = GetTickCount() - before; // unsigned difference also across a wrap
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 60000u);
}

TEST(Timing, LoweredPriorityChangesOnlyTheCallingThread)
{
    const int mainNice = NiceOf(gettid());
    struct Row {
        int priority;
        int expectedNice;
    } rows[] = {
        {THREAD_PRIORITY_NORMAL, mainNice},
        {THREAD_PRIORITY_LOWEST, std::max(mainNice, 10)},
        {THREAD_PRIORITY_IDLE, 19},
    };
    for (const auto& row : rows) {
        int nice = -100;
        std::thread([&] {
            EXPECT_TRUE(SetCurrentThreadPriority(row.priority));
            nice = NiceOf(gettid());
        }).join();
        EXPECT_EQ(nice, row.expectedNice) << row.priority;
    }
    EXPECT_EQ(NiceOf(gettid()), mainNice);
}

TEST(Timing, LowestDoesNotRaiseAnIdleThread)
{
    int nice = -100;
    std::thread([&] {
        SetCurrentThreadPriority(THREAD_PRIORITY_IDLE);
        SetCurrentThreadPriority(THREAD_PRIORITY_LOWEST);
        nice = NiceOf(gettid());
    }).join();
    EXPECT_EQ(nice, 19);
}

} // namespace
