#include "platform/window/tests/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

namespace qv::window::test {

void RegisterTestClass(const char* className, WNDPROC procedure)
{
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = className;
    if (!RegisterClassA(&windowClass)) {
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    }
}

HWND MakeWindow(const char* className, const char* title)
{
    HWND window = CreateWindowExA(0, className, title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    return window;
}

int RunLoopWithin(std::chrono::milliseconds limit)
{
    QObject guard;  // cancels the stop when the loop ends in time
    QTimer::singleShot(limit, &guard, [] { PostQuitMessage(kLoopTimedOut); });
    return RunMessageLoop();
}

std::string PeerProgram()
{
    return QV_WINDOW_PEER;
}

} // namespace qv::window::test
