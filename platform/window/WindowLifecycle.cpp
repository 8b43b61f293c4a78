// Creating, destroying, finding and describing windows.

#include "platform/window/Window.h"

#include "platform/window/MessageBoxUi.h"
#include "platform/window/RemoteWindow.h"
#include "platform/window/RuntimeFolder.h"
#include "platform/window/TerminationSignal.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowClasses.h"
#include "platform/window/WindowPublisher.h"
#include "platform/window/WindowTable.h"
#include "platform/window/WindowTimers.h"

#include <mutex>

using namespace qv::window::detail;

namespace {

// A thread whose message system ends takes its windows with it: they are forgotten without
// messages (the thread can no longer run their procedures).
void ForgetThreadWindows(ThreadQueue& dying)
{
    for (auto& window : WindowTable::Instance().RemoveThreadWindows(dying)) {
        window->timers.clear();  // the Qt timers end with the thread's receiver
        window->publisher.reset();
        ForgetTerminationTarget(window->handle);
    }
}

std::shared_ptr<ThreadQueue> PrepareThread()
{
    static std::once_flag once;
    std::call_once(once, [] { ThreadQueue::SetShutdownHook(ForgetThreadWindows); });
    auto queue = ThreadQueue::ForCurrentThread();
    queue->EnsureReceiver();
    qv::window::InstallMessageBoxPresenter();  // only takes effect where there is a display
    return queue;
}

// Publishes a window that has both a class and a title; true when another process holds them.
bool Publish(LocalWindow& window, const char* className, const char* windowName)
{
    if (!className || !windowName)
        return false;
    WindowPublisher::Outcome outcome;
    window.publisher = WindowPublisher::Publish(window.handle, window.className, window.title, &outcome);
    return outcome == WindowPublisher::Outcome::HeldElsewhere;
}

} // namespace

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, void* menu, HINSTANCE instance, void* param)
{
    auto windowClass = LookupClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto queue = PrepareThread();
    WindowTable& table = WindowTable::Instance();
    auto window = std::make_shared<LocalWindow>(table.NewHandle(), windowClass->name,
                                                windowName ? windowName : "", queue);
    window->procedure = windowClass->procedure;
    window->instance = instance ? instance : windowClass->instance;
    window->visible = (style & WS_VISIBLE) != 0;
    table.Insert(window);
    // Published before WM_CREATE, so that a second start finds the window while it starts up.
    bool heldElsewhere = Publish(*window, className, windowName);

    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x,
                         static_cast<LONG>(style), windowName, className, exStyle};
    if (SendMessageA(window->handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window->handle);
        return nullptr;
    }
    SetLastError(heldElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return window->handle;
}

BOOL DestroyWindow(HWND handle)
{
    auto window = WindowTable::Instance().Local(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!window->queue->IsCurrentThread())
        return static_cast<BOOL>(window->queue->Invoke([handle] { return LRESULT{DestroyWindow(handle)}; }).value_or(FALSE));
    if (window->destroying)
        return TRUE;  // called again from its own WM_DESTROY
    window->destroying = true;
    SendMessageA(handle, WM_DESTROY, 0, 0);
    SendMessageA(handle, WM_NCDESTROY, 0, 0);
    WindowTable::Instance().Remove(handle);
    StopWindowTimers(*window);
    window->publisher.reset();
    qv::window::detail::ForgetTerminationTarget(handle);
    return TRUE;
}

BOOL IsWindow(HWND handle)
{
    if (!handle)
        return FALSE;
    WindowTable& table = WindowTable::Instance();
    if (table.Local(handle))
        return TRUE;
    auto remote = table.Remote(handle);
    return remote ? remote->Alive() : FALSE;
}

BOOL ShowWindow(HWND handle, int command)
{
    auto window = WindowTable::Instance().Local(handle);
    if (!window)
        return FALSE;
    return window->visible.exchange(command != SW_HIDE) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle)
{
    auto window = WindowTable::Instance().Local(handle);
    return window && window->visible ? TRUE : FALSE;
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    auto window = WindowTable::Instance().Local(handle);
    if (!window) {
        SetLastError(WindowTable::Instance().Remote(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);  // a previous value of 0 is then told apart from a failure
    switch (index) {
    case GWLP_WNDPROC:
        if (value == 0)
            break;
        return reinterpret_cast<LONG_PTR>(window->procedure.exchange(reinterpret_cast<WNDPROC>(value)));
    case GWLP_USERDATA:
        return window->userData.exchange(value);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance.exchange(reinterpret_cast<HINSTANCE>(value)));
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

LONG_PTR GetWindowLongPtrA(HWND handle, int index)
{
    auto window = WindowTable::Instance().Local(handle);
    if (!window) {
        SetLastError(WindowTable::Instance().Remote(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure.load());
    case GWLP_USERDATA:
        return window->userData.load();
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance.load());
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

HWND FindWindowA(const char* className, const char* windowName)
{
    WindowTable& table = WindowTable::Instance();
    if (auto window = table.Find(className, windowName))
        return window->handle;
    // Other processes publish only windows that have both, under both.
    if (!className || !windowName)
        return nullptr;
    std::string base = PublicationBase(className, windowName);
    if (base.empty() || !RemoteWindow::Accepts(base + ".sock", RemoteWindow::kConnectTimeout))
        return nullptr;
    return table.StandIn(base + ".sock");
}
