#include "platform/window/WindowTable.h"

#include "platform/window/RemoteWindow.h"
#include "platform/window/RuntimeFolder.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowPublisher.h"

namespace qv::window::detail {

LocalWindow::LocalWindow(HWND handle_, std::string className_, std::string title_,
                         std::shared_ptr<ThreadQueue> queue_)
    : handle(handle_), className(std::move(className_)), title(std::move(title_)), queue(std::move(queue_))
{
}

LocalWindow::~LocalWindow() = default;

WindowTable& WindowTable::Instance()
{
    // Never destroyed: threads may still look handles up while the process ends.
    static WindowTable* table = new WindowTable;
    return *table;
}

HWND WindowTable::NewHandle()
{
    std::lock_guard lock(mutex_);
    UINT_PTR id = next_;
    next_ += 4;
    return reinterpret_cast<HWND>(id);
}

void WindowTable::Insert(std::shared_ptr<LocalWindow> window)
{
    std::lock_guard lock(mutex_);
    entries_[reinterpret_cast<UINT_PTR>(window->handle)].local = std::move(window);
}

HWND WindowTable::StandIn(const std::string& socketPath)
{
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : entries_)
        if (entry.remote && entry.remote->SocketPath() == socketPath)
            return reinterpret_cast<HWND>(id);
    UINT_PTR id = next_;
    next_ += 4;
    entries_[id].remote = std::make_shared<RemoteWindow>(socketPath);
    return reinterpret_cast<HWND>(id);
}

void WindowTable::Remove(HWND handle)
{
    std::lock_guard lock(mutex_);
    entries_.erase(reinterpret_cast<UINT_PTR>(handle));
}

std::shared_ptr<LocalWindow> WindowTable::Local(HWND handle) const
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(reinterpret_cast<UINT_PTR>(handle));
    return it == entries_.end() ? nullptr : it->second.local;
}

std::shared_ptr<RemoteWindow> WindowTable::Remote(HWND handle) const
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(reinterpret_cast<UINT_PTR>(handle));
    return it == entries_.end() ? nullptr : it->second.remote;
}

std::shared_ptr<LocalWindow> WindowTable::Find(const char* className, const char* title) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : entries_) {
        const LocalWindow* w = entry.local.get();
        if (w && (!className || EqualsNoCase(w->className, className)) &&
            (!title || EqualsNoCase(w->title, title)))
            return entry.local;
    }
    return nullptr;
}

bool WindowTable::AnyOfClass(const std::string& className) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : entries_)
        if (entry.local && EqualsNoCase(entry.local->className, className))
            return true;
    return false;
}

std::vector<std::shared_ptr<LocalWindow>> WindowTable::RemoveThreadWindows(const ThreadQueue& queue)
{
    std::vector<std::shared_ptr<LocalWindow>> taken;
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.local && it->second.local->queue.get() == &queue) {
            taken.push_back(std::move(it->second.local));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

LRESULT Dispatch(const LocalWindow& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = window.procedure.load();
    if (!procedure)
        return DefWindowProcA(window.handle, message, wParam, lParam);
    return procedure(window.handle, message, wParam, lParam);
}

} // namespace qv::window::detail
