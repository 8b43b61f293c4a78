// Turning SIGTERM, SIGINT and SIGHUP into a message to a window: the signal handler only
// writes the signal's number into a pipe (all it may safely do); a socket notifier on the
// window's thread reads it there and posts the message, which then waits its turn behind what
// was posted before.

#include "platform/window/TerminationSignal.h"

#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowTable.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

using namespace qv::window::detail;

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};

struct Request {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct State {
    std::mutex mutex;
    Request request;
    std::weak_ptr<ThreadQueue> notifierQueue;
    QSocketNotifier* notifier = nullptr;  // a child of that queue's receiver
};

State& TheState()
{
    static State* state = new State;  // used by notifiers until the process ends
    return *state;
}

void OnSignal(int signalNumber)
{
    int savedErrno = errno;
    char byte = static_cast<char>(signalNumber);
    ssize_t ignored = write(g_pipe[1], &byte, 1);  // a full pipe already has a wake-up in it
    (void)ignored;
    errno = savedErrno;
}

// Called with the state's lock held.
bool InstallHandlers()
{
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        sigaction(signalNumber, &action, nullptr);
    return true;
}

void RestoreDefaultActions()
{
    for (int signalNumber : kSignals)
        signal(signalNumber, SIG_DFL);
}

// When the window is gone, nobody can end the process in an orderly way any more: the signal
// then does what it does by default.
void DeliverSignal(int signalNumber)
{
    Request request;
    {
        std::lock_guard lock(TheState().mutex);
        request = TheState().request;
    }
    if (request.window && PostMessageA(request.window, request.message, request.wParam, request.lParam))
        return;
    RestoreDefaultActions();
    raise(signalNumber);
}

void ReadSignals()
{
    char bytes[16];
    ssize_t n;
    while ((n = read(g_pipe[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            DeliverSignal(static_cast<unsigned char>(bytes[i]));
}

// Moves the pipe's notifier to the thread of queue (run there).
void WatchOn(const std::shared_ptr<ThreadQueue>& queue)
{
    State& state = TheState();
    QObject* receiver = queue->EnsureReceiver();
    if (!receiver)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, receiver);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { ReadSignals(); });
    std::lock_guard lock(state.mutex);
    state.notifier = notifier;
    state.notifierQueue = queue;
}

void StopWatching(const std::weak_ptr<ThreadQueue>& weakQueue, QSocketNotifier* notifier)
{
    // Deleted on its own thread, and only while that thread's receiver (its parent) lives.
    if (auto queue = weakQueue.lock())
        queue->Invoke([notifier] {
            delete notifier;
            return LRESULT{0};
        });
}

} // namespace

namespace qv::window::detail {

void ForgetTerminationTarget(HWND window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!window || state.request.window != window)
        return;
    state.request.window = nullptr;
    RestoreDefaultActions();
}

} // namespace qv::window::detail

namespace qv::window {

void PostMessageOnTerminationSignal(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto target = WindowTable::Instance().Local(window);
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return;
    }
    State& state = TheState();
    std::weak_ptr<ThreadQueue> oldQueue;
    QSocketNotifier* oldNotifier = nullptr;
    {
        std::lock_guard lock(state.mutex);
        if (!InstallHandlers())
            return;
        state.request = {window, message, wParam, lParam};
        if (state.notifier && state.notifierQueue.lock() == target->queue)
            return;  // already read on the window's thread
        oldQueue = state.notifierQueue;
        oldNotifier = state.notifier;
        state.notifier = nullptr;
    }
    if (oldNotifier)
        StopWatching(oldQueue, oldNotifier);
    auto queue = target->queue;
    queue->Invoke([queue] {
        WatchOn(queue);
        return LRESULT{0};
    });
}

} // namespace qv::window
