#pragma once
// WorkerThread: the thread on which a web-mail check runs its page flow. The procedure's return
// value is the thread's exit code. WebMailEngine::ExitIfCancelled ends the procedure early by
// throwing WorkerCancelled, which unwinds the worker's stack (so everything it holds is
// released) up to the thread's entry, where it becomes exit code 0; nothing in a page flow may
// catch it.

#include "webmail/WebMailEngine.h"

#include <thread>

struct WorkerCancelled {};

class WorkerThread {
public:
    WorkerThread(WebMailEngine& engine, WebMailEngine::ThreadProcedure procedure, void* argument);
    // Waits for the thread when it still runs.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // False when the system cannot start a thread.
    bool Start();
    // Waits for the end; the exit code.
    unsigned Join();

private:
    void Run();

    WebMailEngine& m_engine;
    WebMailEngine::ThreadProcedure m_procedure;
    void* m_argument;
    std::thread m_thread;
    unsigned m_exitCode = 1;
};
