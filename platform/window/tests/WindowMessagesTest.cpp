// Posted and sent messages, the message loop, creation, destruction, subclassing and classes.

#include "platform/window/Window.h"
#include "platform/window/tests/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QEventLoop>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace qv::window::test;
using namespace std::chrono_literals;

namespace {

constexpr UINT kRecord = WM_USER + 1;   // recorded
constexpr UINT kQuit = WM_USER + 2;     // PostQuitMessage(wParam)
constexpr UINT kSum = WM_USER + 3;      // returns wParam + lParam
constexpr UINT kRelay = WM_USER + 4;    // sends kSum to g_partner and adds 1
constexpr UINT kSwallow = WM_USER + 5;  // the subclass answers it alone
constexpr UINT kDialog = WM_USER + 6;     // runs a nested Qt loop, as a modal dialog does
constexpr UINT kEndDialog = WM_USER + 7;  // ends it

struct Seen {
    std::string by;
    UINT message;
    WPARAM wParam;
    std::thread::id thread;
};

std::mutex g_mutex;
std::vector<Seen> g_seen;
std::atomic<HWND> g_partner{nullptr};
std::atomic<bool> g_quitOnDestroy{false};
QEventLoop* g_dialog = nullptr;  // a quit left behind would end the next test's loop at once
WNDPROC g_previous = nullptr;
void* g_createParam = nullptr;
std::string g_createName;

void Record(const char* by, UINT message, WPARAM wParam)
{
    std::lock_guard lock(g_mutex);
    g_seen.push_back({by, message, wParam, std::this_thread::get_id()});
}

std::vector<Seen> SeenMessages(UINT message)
{
    std::lock_guard lock(g_mutex);
    std::vector<Seen> out;
    for (const auto& s : g_seen)
        if (s.message == message)
            out.push_back(s);
    return out;
}

std::vector<UINT> SeenOrder()
{
    std::lock_guard lock(g_mutex);
    std::vector<UINT> out;
    for (const auto& s : g_seen)
        out.push_back(s.message);
    return out;
}

LRESULT TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Record("window", message, wParam);
    switch (message) {
    case WM_CREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        g_createParam = create->lpCreateParams;
        g_createName = create->lpszName ? create->lpszName : "";
        return 0;
    }
    case kQuit:
        PostQuitMessage(static_cast<int>(wParam));
        return 0;
    case kSum:
        return static_cast<LRESULT>(wParam) + lParam;
    case kRelay:
        return SendMessageA(g_partner, kSum, 2, 3) + 1;
    case kDialog: {
        QEventLoop dialog;
        g_dialog = &dialog;
        dialog.exec();
        g_dialog = nullptr;
        return 0;
    }
    case kEndDialog:
        g_dialog->exit();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        if (g_quitOnDestroy)
            PostQuitMessage(9);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT FailingCreateProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    Record("failing", message, wParam);
    g_partner = window;
    return message == WM_CREATE ? -1 : 0;
}

LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Record("subclass", message, wParam);
    if (message == kSwallow)
        return 11;
    return CallWindowProcA(g_previous, window, message, wParam, lParam);
}

LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Record("default", message, wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowMessages : public testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard lock(g_mutex);
        g_seen.clear();
        g_quitOnDestroy = false;
        RegisterTestClass("QV.Test.Messages", TestProc);
    }
};

TEST_F(WindowMessages, PostedMessagesArriveInOrderAndQuitEndsTheLoopAfterThem)
{
    HWND window = MakeWindow("QV.Test.Messages");
    std::thread poster([window] {
        for (WPARAM i = 0; i < 300; ++i)
            ASSERT_TRUE(PostMessageA(window, kRecord, i, 0));
    });
    for (WPARAM i = 1000; i < 1300; ++i)
        ASSERT_TRUE(PostMessageA(window, kRecord, i, 0));
    poster.join();
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageA(window, kRecord, 5000, 0));  // behind the quit: for the next loop

    EXPECT_EQ(RunLoopWithin(20s), 7);
    std::vector<WPARAM> fromPoster, fromHere;
    for (const auto& seen : SeenMessages(kRecord))
        (seen.wParam < 1000 ? fromPoster : fromHere).push_back(seen.wParam);
    ASSERT_EQ(fromPoster.size(), 300u);
    ASSERT_EQ(fromHere.size(), 300u);
    for (WPARAM i = 0; i < 300; ++i) {
        EXPECT_EQ(fromPoster[i], i);
        EXPECT_EQ(fromHere[i], 1000 + i);
    }

    PostQuitMessage(8);
    EXPECT_EQ(RunLoopWithin(20s), 8);
    ASSERT_EQ(SeenMessages(kRecord).size(), 601u);
    EXPECT_EQ(SeenMessages(kRecord).back().wParam, 5000u);
    DestroyWindow(window);
}

TEST_F(WindowMessages, PostedMessagesKeepComingWhileAProcedureRunsANestedLoop)
{
    HWND window = MakeWindow("QV.Test.Messages");
    for (UINT message : {kDialog, kRecord, kEndDialog, kRecord})
        PostMessageA(window, message, 0, 0);
    PostMessageA(window, kQuit, 5, 0);
    EXPECT_EQ(RunLoopWithin(20s), 5);
    EXPECT_EQ(SeenOrder(), (std::vector<UINT>{WM_CREATE, kDialog, kRecord, kEndDialog, kRecord, kQuit}));
    DestroyWindow(window);
}

TEST_F(WindowMessages, SendFromAnotherThreadRunsOnTheWindowThreadAndReturnsTheResult)
{
    HWND window = MakeWindow("QV.Test.Messages");
    EXPECT_EQ(SendMessageA(window, kSum, 1, 2), 3);  // same thread: called directly
    LRESULT result = 0;
    std::thread sender([&] {
        result = SendMessageA(window, kSum, 40, 2);
        PostMessageA(window, kQuit, 0, 0);
    });
    EXPECT_EQ(RunLoopWithin(20s), 0);
    sender.join();
    EXPECT_EQ(result, 42);
    auto sums = SeenMessages(kSum);
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[1].thread, std::this_thread::get_id());
    DestroyWindow(window);
}

TEST_F(WindowMessages, CloseSentFromAnotherThreadDestroysTheWindowOnItsThread)
{
    g_quitOnDestroy = true;
    HWND window = MakeWindow("QV.Test.Messages");
    LRESULT result = -1;
    std::thread closer([&] { result = SendMessageA(window, WM_CLOSE, 0x1234, 0); });
    EXPECT_EQ(RunLoopWithin(20s), 9);  // WM_DESTROY ended the loop
    closer.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindow(window));
    auto destroys = SeenMessages(WM_DESTROY);
    ASSERT_EQ(destroys.size(), 1u);
    EXPECT_EQ(destroys[0].thread, std::this_thread::get_id());
    ASSERT_EQ(SeenMessages(WM_CLOSE).size(), 1u);
    EXPECT_EQ(SeenMessages(WM_CLOSE)[0].wParam, 0x1234u);
}

TEST_F(WindowMessages, ThreadsThatSendToEachOtherDoNotHang)
{
    g_partner = MakeWindow("QV.Test.Messages");
    g_quitOnDestroy = true;  // ends the other thread's loop
    std::promise<HWND> made;
    std::thread other([&] {
        HWND window = CreateWindowExA(0, "QV.Test.Messages", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        made.set_value(window);
        RunMessageLoop();  // until its WM_DESTROY
    });
    HWND otherWindow = made.get_future().get();
    ASSERT_NE(otherWindow, nullptr);
    // The other thread's procedure sends back to this thread while this thread waits.
    EXPECT_EQ(SendMessageA(otherWindow, kRelay, 0, 0), 6);
    SendMessageA(otherWindow, WM_CLOSE, 0, 0);
    other.join();
    g_quitOnDestroy = false;
    EXPECT_FALSE(IsWindow(otherWindow));
    auto sums = SeenMessages(kSum);
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_EQ(sums[0].thread, std::this_thread::get_id());
    DestroyWindow(g_partner);
}

TEST_F(WindowMessages, CreationFailsWhenWmCreateReturnsMinusOneAndTheWindowIsStillDestroyed)
{
    RegisterTestClass("QV.Test.Failing", FailingCreateProc);
    HWND window = CreateWindowExA(0, "QV.Test.Failing", "Failing", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(SeenOrder(), (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(g_partner));

    int param = 0;
    window = CreateWindowExA(0, "QV.Test.Messages", "Named", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, &param);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_createParam, &param);
    EXPECT_EQ(g_createName, "Named");
    DestroyWindow(window);
}

TEST_F(WindowMessages, SubclassSeesMessagesFirstAndPassesThemOn)
{
    HWND window = MakeWindow("QV.Test.Messages");
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(g_previous, TestProc);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));
    {
        std::lock_guard lock(g_mutex);
        g_seen.clear();
    }
    EXPECT_EQ(SendMessageA(window, kSum, 20, 3), 23);
    EXPECT_EQ(SendMessageA(window, kSwallow, 0, 0), 11);
    PostMessageA(window, kQuit, 4, 0);
    EXPECT_EQ(RunLoopWithin(20s), 4);
    std::vector<std::string> by;
    for (const auto& seen : g_seen)
        by.push_back(seen.by);
    EXPECT_EQ(by, (std::vector<std::string>{"subclass", "window", "subclass", "subclass", "window"}));

    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous)),
              reinterpret_cast<LONG_PTR>(SubclassProc));
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 77), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 77);
    EXPECT_EQ(GetWindowLongPtrA(window, 12345), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    DestroyWindow(window);
}

TEST_F(WindowMessages, DestroyedWindowTakesNoMoreMessages)
{
    g_quitOnDestroy = true;
    HWND window = MakeWindow("QV.Test.Messages");
    ASSERT_TRUE(PostMessageA(window, kRecord, 1, 0));
    ASSERT_NE(SetTimer(window, 3, 10, nullptr), 0u);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(SeenOrder(), (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));

    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageA(window, kRecord, 2, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageA(window, kSum, 1, 1), 0);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(SetTimer(window, 4, 10, nullptr), 0u);

    // Neither the message posted before nor the timer reaches the destroyed window, while the
    // loop runs for many timer periods.
    EXPECT_EQ(RunLoopWithin(20s), 9);  // its WM_DESTROY's quit
    EXPECT_EQ(RunLoopWithin(200ms), kLoopTimedOut);
    EXPECT_TRUE(SeenMessages(kRecord).empty());
    EXPECT_TRUE(SeenMessages(WM_TIMER).empty());
}

TEST_F(WindowMessages, DefaultProcedureDestroysOnClose)
{
    RegisterTestClass("QV.Test.Default", DefaultProc);
    HWND window = MakeWindow("QV.Test.Default");
    EXPECT_EQ(SendMessageA(window, WM_USER, 1, 2), 0);
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(SeenOrder(), (std::vector<UINT>{WM_CREATE, WM_USER, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowMessages, ClassesAndFindingWindowsInTheProcess)
{
    WNDCLASSA again;
    again.lpfnWndProc = DefaultProc;
    again.lpszClassName = "qv.test.MESSAGES";  // class names ignore case
    EXPECT_EQ(RegisterClassA(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_EQ(CreateWindowExA(0, "QV.Test.Nothing", "x", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

    HWND first = CreateWindowExA(0, "QV.Test.Messages", "First Window", WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HWND second = MakeWindow("QV.Test.Messages", "Second Window");
    EXPECT_EQ(FindWindowA("qv.test.messages", nullptr), first);
    EXPECT_EQ(FindWindowA(nullptr, "SECOND window"), second);
    EXPECT_EQ(FindWindowA("QV.Test.Messages", "Second Window"), second);
    EXPECT_EQ(FindWindowA("QV.Test.Messages", "Third Window"), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, "Third Window"), nullptr);

    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_FALSE(IsWindowVisible(second));
    EXPECT_TRUE(ShowWindow(first, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_FALSE(ShowWindow(second, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(second));

    EXPECT_FALSE(UnregisterClassA("QV.Test.Messages", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(first);
    DestroyWindow(second);
    EXPECT_EQ(FindWindowA("QV.Test.Messages", nullptr), nullptr);
    EXPECT_TRUE(UnregisterClassA("QV.Test.Messages", nullptr));
    EXPECT_FALSE(UnregisterClassA("QV.Test.Messages", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

} // namespace
