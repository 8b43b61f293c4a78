#pragma once
// One per thread that takes part in the message system: the thread's message queue.
//
// Posted work (messages, quit requests) waits in the queue's own list, in the order posted; a
// Qt event to the thread's receiver object wakes the thread to work through it. The list is
// worked through one entry at a time, so that a quit stops it exactly there: what was posted
// after the quit waits for the next loop, as in a message queue. Timers are Qt timers of the
// receiver.
// Synchronous calls from other threads (SendMessageA) wait in a list of their own and run when
// the thread next handles its events, or at once while the thread itself waits for a call of
// its own to another thread, so two threads that send to each other never hang.
//
// Ownership: the thread's thread_local holder and every window of the thread share the queue.
// The receiver belongs to the queue and is deleted on the thread when the thread ends (or when
// the Qt application object is destroyed on it); from then on the queue is dead: posts and
// calls to it fail, and the windows of the thread are forgotten (see SetShutdownHook).

#include "platform/wintypes.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QEventLoop;
class QObject;

namespace qv::window::detail {

class ThreadQueue {
public:
    using Task = std::function<void()>;
    using Call = std::function<LRESULT()>;

    // The calling thread's queue, made on first use (without its Qt side).
    static std::shared_ptr<ThreadQueue> ForCurrentThread();
    // Called on a queue's thread just before it dies, e.g. to forget the thread's windows.
    static void SetShutdownHook(void (*hook)(ThreadQueue& dying));

    ThreadQueue();
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    bool IsCurrentThread() const { return std::this_thread::get_id() == owner_; }
    // False once the thread's message system has ended.
    bool Alive();

    // Any thread. Queues task to run on this thread in the order posted; false when the thread
    // has no Qt side (yet) or has ended.
    bool Post(Task task);
    // Any thread. Runs call on this thread and returns its result while the caller waits
    // (directly when called on this thread). nullopt when the thread ended before running it.
    std::optional<LRESULT> Invoke(Call call);

    // Owner thread only.
    // Makes the Qt side (the Qt application object must exist); the receiver can parent
    // objects that must live and die with the thread's message system.
    QObject* EnsureReceiver();
    // Runs this thread's message loop until a quit reaches it; returns the quit code.
    int RunLoop();
    // Queues a quit behind everything posted so far.
    void PostQuit(int code);
    // A repeating timer on this thread; returns its Qt timer id (0 on failure).
    int StartTimer(int milliseconds, Task tick);
    void StopTimer(int timerId);
    // Forgets the thread's windows, fails waiting calls and deletes the Qt side. Idempotent.
    void Shutdown();

private:
    struct PendingCall;
    class Receiver;
    friend class Receiver;

    void ServiceIncoming();
    void WorkThroughPosted();
    void WakeLocked();  // mutex_ held
    bool Quitting() const { return pendingQuit_.has_value() || exitRequested_; }
    void WaitFor(PendingCall& call);
    static void Complete(PendingCall& call, LRESULT result, bool ran);
    void OnQuit(int code);
    void OnTimer(int timerId);

    const std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool alive_ = true;
    QObject* receiver_ = nullptr;
    std::deque<std::shared_ptr<PendingCall>> incoming_;
    std::deque<Task> posted_;
    bool wakePosted_ = false;

    // Owner thread only.
    std::vector<QEventLoop*> loops_;
    std::optional<int> pendingQuit_;  // a quit that no loop has taken yet
    bool exitRequested_ = false;      // the innermost loop was told to end
    std::map<int, Task> timers_;
};

} // namespace qv::window::detail
