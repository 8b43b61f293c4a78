#include "platform/window/WindowTimers.h"

#include "platform/sync/Sync.h"
#include "platform/window/ThreadQueue.h"

#include <algorithm>
#include <climits>

using namespace qv::window::detail;

namespace {

// The shortest period, as Windows rounds up shorter ones: a 0 ms timer would starve the loop.
constexpr UINT kMinimumElapse = 10;

void Fire(HWND handle, UINT_PTR id, TIMERPROC procedure)
{
    auto window = WindowTable::Instance().Local(handle);
    if (!window)
        return;
    if (procedure)
        procedure(handle, WM_TIMER, id, GetTickCount());
    else
        Dispatch(*window, WM_TIMER, id, 0);
}

void StopTimer(LocalWindow& window, UINT_PTR id)
{
    auto it = window.timers.find(id);
    if (it == window.timers.end())
        return;
    window.queue->StopTimer(it->second);
    window.timers.erase(it);
}

} // namespace

namespace qv::window::detail {

void StopWindowTimers(LocalWindow& window)
{
    for (auto& [id, timerId] : window.timers)
        window.queue->StopTimer(timerId);
    window.timers.clear();
}

} // namespace qv::window::detail

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    auto window = WindowTable::Instance().Local(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (id == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!window->queue->IsCurrentThread()) {
        auto result = window->queue->Invoke(
            [=] { return static_cast<LRESULT>(SetTimer(handle, id, elapse, procedure)); });
        return static_cast<UINT_PTR>(result.value_or(0));
    }
    StopTimer(*window, id);  // setting an id again restarts it
    int milliseconds = static_cast<int>(std::clamp<UINT>(elapse, kMinimumElapse, INT_MAX));
    int timerId = window->queue->StartTimer(milliseconds, [handle, id, procedure] { Fire(handle, id, procedure); });
    if (timerId == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    window->timers[id] = timerId;
    return id;
}

BOOL KillTimer(HWND handle, UINT_PTR id)
{
    auto window = WindowTable::Instance().Local(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!window->queue->IsCurrentThread())
        return static_cast<BOOL>(window->queue->Invoke([=] { return LRESULT{KillTimer(handle, id)}; }).value_or(FALSE));
    if (window->timers.count(id) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    StopTimer(*window, id);
    return TRUE;
}
