#pragma once
// The handle table: every HWND this process has handed out, its own windows and the stand-ins
// for windows of other processes. A handle is a number that is never used twice, so a stale
// handle finds nothing instead of another window or freed memory.
//
// Ownership: the table shares each window with whoever is using it at the moment (a message
// being handled keeps its window alive); removing a window from the table ends its handle.

#include "platform/window/Window.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv::window::detail {

class RemoteWindow;
class ThreadQueue;
class WindowPublisher;

struct LocalWindow {
    LocalWindow(HWND handle, std::string className, std::string title,
                std::shared_ptr<ThreadQueue> queue);
    ~LocalWindow();

    const HWND handle;
    const std::string className;
    const std::string title;
    const std::shared_ptr<ThreadQueue> queue;  // the thread that created the window
    std::atomic<WNDPROC> procedure{nullptr};
    std::atomic<LONG_PTR> userData{0};
    std::atomic<HINSTANCE> instance{nullptr};
    std::atomic<bool> visible{false};

    // The window's own thread only.
    bool destroying = false;
    std::map<UINT_PTR, int> timers;  // timer id -> the thread queue's Qt timer id
    std::unique_ptr<WindowPublisher> publisher;
};

class WindowTable {
public:
    static WindowTable& Instance();

    HWND NewHandle();
    void Insert(std::shared_ptr<LocalWindow> window);
    // The stand-in for the window published at socketPath (one per path).
    HWND StandIn(const std::string& socketPath);
    void Remove(HWND handle);

    std::shared_ptr<LocalWindow> Local(HWND handle) const;
    std::shared_ptr<RemoteWindow> Remote(HWND handle) const;
    // The oldest window of this process matching class and title (null matches any).
    std::shared_ptr<LocalWindow> Find(const char* className, const char* title) const;
    bool AnyOfClass(const std::string& className) const;
    // Takes the windows of a thread whose message system ends out of the table.
    std::vector<std::shared_ptr<LocalWindow>> RemoveThreadWindows(const ThreadQueue& queue);

private:
    struct Entry {
        std::shared_ptr<LocalWindow> local;
        std::shared_ptr<RemoteWindow> remote;
    };
    mutable std::mutex mutex_;
    std::map<UINT_PTR, Entry> entries_;  // by handle, oldest first
    UINT_PTR next_ = 0x1000;
};

// The window's procedure (DefWindowProcA when it has none), called on the current thread.
LRESULT Dispatch(const LocalWindow& window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qv::window::detail
