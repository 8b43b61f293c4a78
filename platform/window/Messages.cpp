// Posting and sending messages, the default procedure and the message loop.

#include "platform/window/Window.h"

#include "platform/window/RemoteWindow.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowTable.h"

using namespace qv::window::detail;

namespace {

// Runs on the window's thread when a posted message's turn comes; a window destroyed in the
// meantime no longer gets it.
void DeliverPosted(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto window = WindowTable::Instance().Local(handle))
        Dispatch(*window, message, wParam, lParam);
}

} // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!procedure)
        return DefWindowProcA(window, message, wParam, lParam);
    return procedure(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowTable& table = WindowTable::Instance();
    if (auto window = table.Local(handle)) {
        if (window->queue->Post([handle, message, wParam, lParam] { DeliverPosted(handle, message, wParam, lParam); }))
            return TRUE;
    } else if (auto remote = table.Remote(handle)) {
        return remote->Post(message, wParam, lParam);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowTable& table = WindowTable::Instance();
    if (auto window = table.Local(handle)) {
        if (window->queue->IsCurrentThread())
            return Dispatch(*window, message, wParam, lParam);
        auto result = window->queue->Invoke([handle, message, wParam, lParam]() -> LRESULT {
            auto target = WindowTable::Instance().Local(handle);  // it may be gone by now
            return target ? Dispatch(*target, message, wParam, lParam) : 0;
        });
        return result.value_or(0);
    }
    if (auto remote = table.Remote(handle))
        return remote->Send(message, wParam, lParam);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

void PostQuitMessage(int exitCode)
{
    ThreadQueue::ForCurrentThread()->PostQuit(exitCode);
}

int RunMessageLoop()
{
    return ThreadQueue::ForCurrentThread()->RunLoop();
}
