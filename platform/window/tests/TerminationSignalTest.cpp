// Termination signals turned into a message to a window.

#include "platform/window/Window.h"
#include "platform/window/tests/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace qv::window::test;
using namespace std::chrono_literals;

namespace {

constexpr UINT kTerminate = WM_USER + 7;

LRESULT QuitProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTerminate)
        PostQuitMessage(static_cast<int>(wParam + static_cast<WPARAM>(lParam)));
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(TerminationSignal, EachSignalBecomesTheMessageOnTheWindowThread)
{
    RegisterTestClass("QV.Test.Signals", QuitProc);
    HWND window = MakeWindow("QV.Test.Signals");
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        qv::window::PostMessageOnTerminationSignal(window, kTerminate, static_cast<WPARAM>(signalNumber), 100);
        raise(signalNumber);
        EXPECT_EQ(RunLoopWithin(20s), signalNumber + 100);
    }
    DestroyWindow(window);
}

TEST(TerminationSignal, EndsTheProcessAgainOnceTheWindowIsGone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RegisterTestClass("QV.Test.Signals", QuitProc);
            HWND window = MakeWindow("QV.Test.Signals");
            qv::window::PostMessageOnTerminationSignal(window, kTerminate, 0, 0);
            DestroyWindow(window);
            raise(SIGTERM);
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

} // namespace
