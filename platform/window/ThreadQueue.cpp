#include "platform/window/ThreadQueue.h"

#include "platform/window/Application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimerEvent>

#include <atomic>

namespace qv::window::detail {

struct ThreadQueue::PendingCall {
    Call call;
    std::shared_ptr<ThreadQueue> caller;  // whose lock guards `done` and who is woken
    LRESULT result = 0;
    bool ran = false;
    bool done = false;
};

namespace {

// A piece of work carried to the thread by Qt's event queue.
class TaskEvent final : public QEvent {
public:
    explicit TaskEvent(ThreadQueue::Task task) : QEvent(Type()), task_(std::move(task)) {}
    static QEvent::Type Type()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void Run() { task_(); }

private:
    ThreadQueue::Task task_;
};

std::atomic<void (*)(ThreadQueue&)> g_shutdownHook{nullptr};

// Shuts the queue down when its thread ends.
struct Holder {
    std::shared_ptr<ThreadQueue> queue;
    ~Holder()
    {
        if (queue)
            queue->Shutdown();
    }
};
thread_local Holder t_holder;

// When the application object is destroyed, the message system of its thread goes with it:
// Qt objects must not outlive it there.
void ShutdownAppThreadQueue()
{
    if (t_holder.queue)
        t_holder.queue->Shutdown();
}

void WatchApplication()
{
    static std::mutex mutex;
    static QCoreApplication* watched = nullptr;
    std::lock_guard lock(mutex);
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app != watched && app->thread() == QThread::currentThread()) {
        qAddPostRoutine(ShutdownAppThreadQueue);
        watched = app;
    }
}

} // namespace

class ThreadQueue::Receiver final : public QObject {
public:
    explicit Receiver(ThreadQueue& queue) : queue_(queue) {}

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != TaskEvent::Type())
            return QObject::event(e);
        static_cast<TaskEvent*>(e)->Run();
        return true;
    }
    void timerEvent(QTimerEvent* e) override { queue_.OnTimer(e->timerId()); }

private:
    ThreadQueue& queue_;
};

std::shared_ptr<ThreadQueue> ThreadQueue::ForCurrentThread()
{
    if (!t_holder.queue || !t_holder.queue->Alive())
        t_holder.queue = std::make_shared<ThreadQueue>();
    return t_holder.queue;
}

void ThreadQueue::SetShutdownHook(void (*hook)(ThreadQueue&))
{
    g_shutdownHook = hook;
}

ThreadQueue::ThreadQueue() : owner_(std::this_thread::get_id()) {}

ThreadQueue::~ThreadQueue() = default;

bool ThreadQueue::Alive()
{
    std::lock_guard lock(mutex_);
    return alive_;
}

bool ThreadQueue::Post(Task task)
{
    std::lock_guard lock(mutex_);
    if (!alive_ || !receiver_)
        return false;
    posted_.push_back(std::move(task));
    WakeLocked();
    return true;
}

void ThreadQueue::WakeLocked()
{
    if (wakePosted_ || posted_.empty() || !receiver_)
        return;
    wakePosted_ = true;
    // Under the lock: Shutdown clears receiver_ under it before deleting the receiver.
    QCoreApplication::postEvent(receiver_, new TaskEvent([this] { WorkThroughPosted(); }));
}

void ThreadQueue::WorkThroughPosted()
{
    {
        std::lock_guard lock(mutex_);
        wakePosted_ = false;
    }
    while (!Quitting()) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty())
                return;
            task = std::move(posted_.front());
            posted_.pop_front();
            // A task may run a nested event loop (a dialog, say): a wake-up in Qt's queue lets
            // that loop carry on with the rest of the list meanwhile.
            WakeLocked();
        }
        task();
    }
}

std::optional<LRESULT> ThreadQueue::Invoke(Call call)
{
    if (IsCurrentThread())
        return call();
    auto pending = std::make_shared<PendingCall>();
    pending->call = std::move(call);
    pending->caller = ForCurrentThread();
    {
        std::lock_guard lock(mutex_);
        if (!alive_)
            return std::nullopt;
        incoming_.push_back(pending);
        // Sent work goes ahead of posted work, as sent messages do.
        if (receiver_)
            QCoreApplication::postEvent(receiver_, new TaskEvent([this] { ServiceIncoming(); }),
                                        Qt::HighEventPriority);
    }
    wake_.notify_all();  // the thread may be waiting in a call of its own
    pending->caller->WaitFor(*pending);
    if (!pending->ran)
        return std::nullopt;
    return pending->result;
}

void ThreadQueue::WaitFor(PendingCall& call)
{
    std::unique_lock lock(mutex_);
    while (!call.done) {
        if (incoming_.empty()) {
            wake_.wait(lock);
            continue;
        }
        std::shared_ptr<PendingCall> next = std::move(incoming_.front());
        incoming_.pop_front();
        lock.unlock();
        LRESULT result = next->call();
        Complete(*next, result, true);
        lock.lock();
    }
}

void ThreadQueue::ServiceIncoming()
{
    for (;;) {
        std::shared_ptr<PendingCall> next;
        {
            std::lock_guard lock(mutex_);
            if (incoming_.empty())
                return;
            next = std::move(incoming_.front());
            incoming_.pop_front();
        }
        LRESULT result = next->call();
        Complete(*next, result, true);
    }
}

void ThreadQueue::Complete(PendingCall& call, LRESULT result, bool ran)
{
    std::shared_ptr<ThreadQueue> caller = call.caller;
    {
        std::lock_guard lock(caller->mutex_);
        call.result = result;
        call.ran = ran;
        call.done = true;
    }
    caller->wake_.notify_all();
}

QObject* ThreadQueue::EnsureReceiver()
{
    {
        std::lock_guard lock(mutex_);
        if (receiver_ || !alive_)
            return receiver_;
    }
    EnsureApplication();
    WatchApplication();
    // An event loop object gives a thread that Qt did not start its event dispatcher, which
    // timers and socket notifiers need.
    { QEventLoop dispatcherForThisThread; }
    auto* receiver = new Receiver(*this);
    std::lock_guard lock(mutex_);
    receiver_ = receiver;
    return receiver_;
}

int ThreadQueue::RunLoop()
{
    if (!EnsureReceiver())
        return 0;
    if (pendingQuit_) {
        int code = *pendingQuit_;
        pendingQuit_.reset();
        return code;
    }
    {
        std::lock_guard lock(mutex_);
        WakeLocked();  // for what an earlier quit left waiting
    }
    QEventLoop loop;
    loops_.push_back(&loop);
    int code = loop.exec();
    loops_.pop_back();
    exitRequested_ = false;
    return code;
}

void ThreadQueue::PostQuit(int code)
{
    EnsureReceiver();
    if (!Post([this, code] { OnQuit(code); }))
        pendingQuit_ = code;
}

void ThreadQueue::OnQuit(int code)
{
    if (loops_.empty() || exitRequested_) {
        pendingQuit_ = code;  // ends the next loop at once, as a queued quit would
    } else {
        exitRequested_ = true;
        loops_.back()->exit(code);
    }
}

int ThreadQueue::StartTimer(int milliseconds, Task tick)
{
    QObject* receiver = EnsureReceiver();
    if (!receiver)
        return 0;
    int id = receiver->startTimer(milliseconds);
    if (id != 0)
        timers_[id] = std::move(tick);
    return id;
}

void ThreadQueue::StopTimer(int timerId)
{
    if (timers_.erase(timerId) != 0 && receiver_)
        receiver_->killTimer(timerId);
}

void ThreadQueue::OnTimer(int timerId)
{
    auto it = timers_.find(timerId);
    if (it == timers_.end())
        return;
    Task tick = it->second;  // the tick may stop or restart its own timer
    tick();
}

void ThreadQueue::Shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (!alive_)
            return;
    }
    if (auto hook = g_shutdownHook.load())
        hook(*this);
    std::deque<std::shared_ptr<PendingCall>> abandoned;
    std::deque<Task> dropped;
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(mutex_);
        alive_ = false;
        abandoned.swap(incoming_);
        dropped.swap(posted_);
        receiver = receiver_;
        receiver_ = nullptr;
    }
    for (auto& call : abandoned)
        Complete(*call, 0, false);
    timers_.clear();
    delete receiver;  // drops its queued events and timers
}

} // namespace qv::window::detail
