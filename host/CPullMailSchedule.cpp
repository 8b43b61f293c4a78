// The PullEmail schedule: its record, the guarded runs and the on-demand thread.

#include "host/CPullMailSchedule.h"

#include "host/CWebUpgrade.h"
#include "host/LastCheck.h"
#include "platform/sync/Sync.h"

#include <algorithm>
#include <utility>

namespace {

const CSchedule::Defaults kPullDefaults{8, 0, 17, 0, 60, 0x7F, 1};

} // namespace

CPullMailSchedule::CPullMailSchedule(CComponentManager* manager, Clock clock)
    : CSchedule("PullEmail", kPullDefaults, std::move(clock)), m_manager(manager)
{
    m_onDemandEnded = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    LoadAll();
    StartPolling();
}

CPullMailSchedule::~CPullMailSchedule()
{
    Stop(INFINITE);
    Save();
    CloseHandle(m_onDemandEnded);
}

void CPullMailSchedule::LoadExtra(HKEY key)
{
    DWORD pullFailed = 0;
    if (ReadDword(key, "PullFailed", &pullFailed))
        m_pullFailed = pullFailed != 0 ? 1 : 0;
}

void CPullMailSchedule::SaveExtra(HKEY key)
{
    WriteDword(key, "PullFailed", static_cast<DWORD>(m_pullFailed.load()));
}

void CPullMailSchedule::Cancel()
{
    m_cancel = 1;
    std::lock_guard lock(m_upgradeLock);
    if (m_upgrade)
        m_upgrade->Cancel();
}

bool CPullMailSchedule::IsRunning()
{
    std::lock_guard lock(m_lock);
    return m_running;
}

// The cancel request is cleared as the run is claimed and again before it is given up, both
// under the lock: a cancel made once a transaction has been claimed belongs to it, and the
// end of the one before can no longer clear it.
bool CPullMailSchedule::TryBeginRun()
{
    std::lock_guard lock(m_lock);
    if (m_running)
        return false;
    m_running = true;
    m_cancel = 0;
    m_transactionFailed = false;
    {
        std::lock_guard failures(m_failureLock);
        m_failures.clear();
    }
    ++m_counts.claimed;
    return true;
}

void CPullMailSchedule::MarkFailed(const std::string& why)
{
    m_transactionFailed = true;
    std::lock_guard lock(m_failureLock);
    if (std::find(m_failures.begin(), m_failures.end(), why) == m_failures.end())
        m_failures.push_back(why);
}

void CPullMailSchedule::EndRun()
{
    // What the check did not get done is there to be read before it counts as ended.
    std::string failures;
    {
        std::lock_guard lock(m_failureLock);
        for (const std::string& why : m_failures)
            failures += (failures.empty() ? "" : "; ") + why;
    }
    (void)qv::host::WriteLastCheckFailure(failures);
    std::lock_guard lock(m_lock);
    m_cancel = 0;
    m_running = false;
    m_counts.lastFailed = m_transactionFailed;
    m_counts.lastStopped = m_transactionFailed && IsStopRequested();
    ++m_counts.ended;
}

CPullMailSchedule::RunCounts CPullMailSchedule::GetRunCounts()
{
    std::lock_guard lock(m_lock);
    return m_counts;
}

// Under m_lock. While the start-up finishes what the last run left, a check asked for (by hand or
// by the schedule) follows on the same thread, once however often it is asked for; it counts as
// claimed now. True when it is queued, or was already.
bool CPullMailSchedule::QueueAfterFinishing()
{
    if (!m_finishing)
        return false;
    if (!std::exchange(m_checkQueued, true))
        ++m_counts.claimed;
    return true;
}

bool CPullMailSchedule::TakesDueEvent()
{
    std::lock_guard lock(m_lock);
    if (QueueAfterFinishing()) {
        m_dueQueued = true; // Run, next on the polling thread, leaves it to the queue
        return true;
    }
    // A check under way (asked for by hand) began before the event: the event is due again at
    // the next look, and runs once that check has ended.
    return !m_running;
}

void CPullMailSchedule::Run()
{
    if (m_dueQueued.exchange(false))
        return;
    if (!TryBeginRun()) {
        // Other work took the running flag since the schedule took the event: a check asked for
        // by hand at that moment stands for it; the start-up's finishing has it follow.
        std::lock_guard lock(m_lock);
        (void)QueueAfterFinishing();
        return;
    }
    RunMailTransaction();
    EndRun();
}

void CPullMailSchedule::OnDemandThread()
{
    RunMailTransaction();
    EndRun();
    SetEvent(m_onDemandEnded);
}

bool CPullMailSchedule::StartOnDemand()
{
    {
        // Asked for while the start-up finishes what the last run left: the check follows.
        std::lock_guard lock(m_lock);
        if (m_finishing)
            return !m_checkQueued && QueueAfterFinishing(); // false: one is queued already
    }
    if (!TryBeginRun())
        return false;
    std::lock_guard threads(m_threadLock);
    if (IsStopRequested()) {
        MarkFailed("Quorvex is closing"); // claimed, but no check is made
        EndRun();
        return false;
    }
    if (!LaunchThread([this] { OnDemandThread(); })) {
        MarkFailed("the check could not be started");
        EndRun();
        return false;
    }
    return true;
}

// Under m_threadLock. The previous on-demand thread has finished its work (the running flag was
// clear); it only has to leave.
bool CPullMailSchedule::LaunchThread(std::function<void()> body)
{
    if (m_onDemand.joinable())
        m_onDemand.join();
    ResetEvent(m_onDemandEnded);
    try {
        m_onDemand = std::thread(std::move(body));
    } catch (const std::system_error&) {
        SetEvent(m_onDemandEnded);
        return false;
    }
    return true;
}

bool CPullMailSchedule::StartLeftoverWork()
{
    if (!HasLeftoverWork())
        return false;
    {
        std::lock_guard lock(m_lock);
        if (m_running)
            return false; // a check (the set-up wizard's) does that work
        m_running = true;
        m_finishing = true;
        m_cancel = 0;
    }
    std::lock_guard threads(m_threadLock);
    if (IsStopRequested() || !LaunchThread([this] { LeftoverThread(); })) {
        EndLeftoverWork();
        return false;
    }
    return true;
}

void CPullMailSchedule::LeftoverThread()
{
    FinishLeftoverWork();
    EndLeftoverWork();
    SetEvent(m_onDemandEnded);
}

// Gives up the running flag, or hands it to the check asked for meanwhile and runs that.
void CPullMailSchedule::EndLeftoverWork()
{
    {
        std::lock_guard lock(m_lock);
        m_finishing = false;
        m_cancel = 0;
        if (!std::exchange(m_checkQueued, false)) {
            m_running = false;
            return;
        }
        m_transactionFailed = false;
        std::lock_guard failures(m_failureLock);
        m_failures.clear();
    }
    if (IsStopRequested())
        MarkFailed("Quorvex is closing");
    else
        RunMailTransaction();
    EndRun();
}

bool CPullMailSchedule::Stop(DWORD timeoutMs)
{
    RequestStop();
    Cancel();
    const DWORD start = GetTickCount();
    {
        std::lock_guard threads(m_threadLock);
        if (m_onDemand.joinable()) {
            if (WaitForSingleObject(m_onDemandEnded, timeoutMs) != WAIT_OBJECT_0)
                return false;
            m_onDemand.join();
        }
    }
    DWORD spent = GetTickCount() - start;
    if (timeoutMs != INFINITE)
        timeoutMs = spent < timeoutMs ? timeoutMs - spent : 0;
    return JoinPolling(timeoutMs);
}
