#include "platform/sync/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Polls until pred holds (at most 10 s); the events under test carry the real waiting.
template <class Pred>
bool Eventually(Pred pred)
{
    for (int i = 0; i < 1000 && !pred(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pred();
}

TEST(Events, ManualResetStaysSignalledUntilReset)
{
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(IsEventSignalled(e));
    EXPECT_TRUE(ResetEvent(e));
    EXPECT_FALSE(IsEventSignalled(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));

    HANDLE initially = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(initially, 0), WAIT_OBJECT_0);
    CloseHandle(initially);
}

TEST(Events, AutoResetReleasesOneWaiterPerSet)
{
    HANDLE e = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT); // taken by the first wait

    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(e, INFINITE) == WAIT_OBJECT_0)
                ++woken;
        });
    for (int round = 1; round <= 3; ++round) {
        SetEvent(e);
        ASSERT_TRUE(Eventually([&] { return woken == round; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(woken, round) << "one set woke more than one waiter";
        EXPECT_FALSE(IsEventSignalled(e));
    }
    for (auto& t : waiters)
        t.join();
    CloseHandle(e);
}

TEST(Events, WaitTimesOutOrEndsWhenSet)
{
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(e, 100), WAIT_TIMEOUT);
    EXPECT_GE(ElapsedMs(start), 100);

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SetEvent(e);
    });
    EXPECT_EQ(WaitForSingleObject(e, 60000), WAIT_OBJECT_0);
    setter.join();
    CloseHandle(e);
}

TEST(Events, WaitForAnyGivesTheLowestSignalledIndex)
{
    HANDLE h[3] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr),
                   CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(3, h, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(h[2]);
    SetEvent(h[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, h, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, h, FALSE, 0), WAIT_OBJECT_0 + 2); // h[1] was taken
    EXPECT_TRUE(IsEventSignalled(h[2]));                                  // manual: stays

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SetEvent(h[0]);
    });
    ResetEvent(h[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, h, FALSE, 60000), WAIT_OBJECT_0);
    setter.join();
    for (HANDLE x : h)
        CloseHandle(x);
}

TEST(Events, WaitForAllTakesNothingUntilAllAreSignalled)
{
    HANDLE h[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    SetEvent(h[0]);
    EXPECT_EQ(WaitForMultipleObjects(2, h, TRUE, 50), WAIT_TIMEOUT);
    EXPECT_TRUE(IsEventSignalled(h[0])) << "a wait for all took one event without the other";

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SetEvent(h[1]);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, h, TRUE, 60000), WAIT_OBJECT_0);
    setter.join();
    EXPECT_FALSE(IsEventSignalled(h[0]));
    EXPECT_FALSE(IsEventSignalled(h[1]));
    for (HANDLE x : h)
        CloseHandle(x);
}

TEST(Events, NamedEventIsSharedByName)
{
    HANDLE first = CreateEventA(nullptr, TRUE, TRUE, "POP transaction thread");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateEventA(nullptr, FALSE, FALSE, "POP transaction thread");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(first, second);
    EXPECT_TRUE(IsEventSignalled(second)); // the existing event, its state and kind kept
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0); // still manual-reset
    ResetEvent(first);
    EXPECT_FALSE(IsEventSignalled(second));

    HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, "POP transaction thread");
    ASSERT_NE(opened, nullptr);
    SetEvent(opened);
    EXPECT_TRUE(IsEventSignalled(first));
    EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, "pop transaction thread"), nullptr) << "names compare exactly";

    // The name lives until its last handle is closed.
    CloseHandle(first);
    CloseHandle(second);
    EXPECT_TRUE(IsEventSignalled(opened));
    CloseHandle(opened);
    EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, "POP transaction thread"), nullptr);
    HANDLE fresh = CreateEventA(nullptr, TRUE, FALSE, "POP transaction thread");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(IsEventSignalled(fresh));
    CloseHandle(fresh);
}

TEST(Events, OpeningAMissingNameFails)
{
    SetLastError(0);
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "LocalPop3ServerEventName"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Events, WaitGoesOnWhenItsHandleIsClosed)
{
    HANDLE waited = CreateEventA(nullptr, TRUE, FALSE, "shared");
    HANDLE other = OpenEventA(EVENT_ALL_ACCESS, FALSE, "shared");
    std::atomic<DWORD> result{WAIT_FAILED};
    std::atomic<bool> started{false};
    std::thread waiter([&] {
        started = true;
        result = WaitForSingleObject(waited, 60000);
    });
    ASSERT_TRUE(Eventually([&] { return started.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CloseHandle(waited);
    SetEvent(other);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    CloseHandle(other);
}

TEST(Events, BadHandlesAndArgumentsFail)
{
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE live = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE twice[2] = {live, live};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0); // any: duplicates are fine
    CloseHandle(live);
}

} // namespace
