// Window timers: WM_TIMER, timer procedures, restarting an id and stopping.

#include "platform/window/Window.h"
#include "platform/window/tests/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qv::window::test;
using namespace std::chrono_literals;

namespace {

constexpr UINT_PTR kRepeating = 5;
constexpr UINT_PTR kObserve = 6;  // a window of time after the repeating timer was stopped
constexpr UINT_PTR kRestarted = 7;
constexpr UINT_PTR kWithProcedure = 9;

int g_ticks = 0;
int g_windowTimers = 0;
std::thread::id g_tickThread;
HWND g_procWindow = nullptr;
UINT g_procMessage = 0;

LRESULT TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_TIMER)
        return DefWindowProcA(window, message, wParam, lParam);
    ++g_windowTimers;
    g_tickThread = std::this_thread::get_id();
    switch (wParam) {
    case kRepeating:
        if (++g_ticks == 3) {
            KillTimer(window, kRepeating);  // from inside its own tick
            SetTimer(window, kObserve, 200, nullptr);
        }
        break;
    case kObserve:
        KillTimer(window, kObserve);
        PostQuitMessage(g_ticks);
        break;
    case kRestarted:
        KillTimer(window, kRestarted);
        PostQuitMessage(1);
        break;
    }
    return 0;
}

void TimerProcedure(HWND window, UINT message, UINT_PTR id, DWORD)
{
    g_procWindow = window;
    g_procMessage = message;
    KillTimer(window, id);
    PostQuitMessage(static_cast<int>(id));
}

class WindowTimers : public testing::Test {
protected:
    void SetUp() override
    {
        g_ticks = 0;
        g_windowTimers = 0;
        RegisterTestClass("QV.Test.Timers", TimerWindowProc);
        window_ = MakeWindow("QV.Test.Timers");
    }
    void TearDown() override { DestroyWindow(window_); }
    HWND window_ = nullptr;
};

TEST_F(WindowTimers, FiresRepeatedlyUntilKilled)
{
    EXPECT_EQ(SetTimer(window_, kRepeating, 10, nullptr), kRepeating);
    // Stopped at its third tick; 200 ms later (twenty periods) it has not ticked again.
    EXPECT_EQ(RunLoopWithin(20s), 3);
    EXPECT_FALSE(KillTimer(window_, kRepeating));
}

TEST_F(WindowTimers, SettingAnIdAgainRestartsIt)
{
    EXPECT_EQ(SetTimer(window_, kRestarted, 600000, nullptr), kRestarted);
    EXPECT_EQ(SetTimer(window_, kRestarted, 20, nullptr), kRestarted);
    EXPECT_EQ(RunLoopWithin(20s), 1);
    EXPECT_EQ(g_windowTimers, 1);
}

TEST_F(WindowTimers, ProcedureIsCalledInsteadOfTheWindow)
{
    EXPECT_EQ(SetTimer(window_, kWithProcedure, 10, TimerProcedure), kWithProcedure);
    EXPECT_EQ(RunLoopWithin(20s), static_cast<int>(kWithProcedure));
    EXPECT_EQ(g_procWindow, window_);
    EXPECT_EQ(g_procMessage, WM_TIMER);
    EXPECT_EQ(g_windowTimers, 0);
}

TEST_F(WindowTimers, SetFromAnotherThreadTicksOnTheWindowThread)
{
    UINT_PTR set = 0;
    std::thread setter([&] { set = SetTimer(window_, kRestarted, 10, nullptr); });
    EXPECT_EQ(RunLoopWithin(20s), 1);  // the setter waits for this thread to set it
    setter.join();
    EXPECT_EQ(set, kRestarted);
    EXPECT_EQ(g_tickThread, std::this_thread::get_id());
}

TEST_F(WindowTimers, RefusesBadArguments)
{
    EXPECT_EQ(SetTimer(window_, 0, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SetTimer(nullptr, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(KillTimer(window_, 42));
}

} // namespace
