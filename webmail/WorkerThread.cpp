#include "webmail/WorkerThread.h"

#include <new>
#include <system_error>

WorkerThread::WorkerThread(WebMailEngine& engine, WebMailEngine::ThreadProcedure procedure, void* argument)
    : m_engine(engine)
    , m_procedure(procedure)
    , m_argument(argument)
{
}

WorkerThread::~WorkerThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool WorkerThread::Start()
{
    try {
        m_thread = std::thread(&WorkerThread::Run, this);
        return true;
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

unsigned WorkerThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_exitCode;
}

void WorkerThread::Run()
{
    unsigned exitCode = 1;
    bool cancelled = false;
    try {
        exitCode = m_procedure ? m_procedure(m_argument) : 1;
    } catch (const WorkerCancelled&) {
        exitCode = 0;
        cancelled = true;
    } catch (const std::bad_alloc&) {
        m_engine.SetError(ERROR_NOT_ENOUGH_MEMORY);
        exitCode = 1;
    }
    m_exitCode = m_engine.FinishWorker(exitCode, cancelled);
}
