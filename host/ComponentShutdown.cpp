// Shutting down: running work first, then the schedules, then the components.

#include "host/CComponentManager.h"

#include "host/CDeleteMailSchedule.h"
#include "host/CPullMailSchedule.h"
#include "host/CUtility.h"
#include "platform/sync/Sync.h"

namespace {

// Milliseconds left until deadline (a GetTickCount value); 0 when it has passed.
DWORD Remaining(DWORD deadline)
{
    auto left = static_cast<std::int32_t>(deadline - GetTickCount());
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

// Stops one schedule within the time left and deletes it; false (and the schedule kept) when
// its threads did not end in time.
template <class Schedule>
bool StopAndDelete(std::atomic<Schedule*>& slot, DWORD deadline)
{
    Schedule* schedule = slot;
    if (!schedule)
        return true;
    if (!schedule->Stop(Remaining(deadline)))
        return false;
    slot = nullptr;
    delete schedule; // saves it
    return true;
}

} // namespace

bool CComponentManager::StopSchedules(DWORD deadline)
{
    CPullMailSchedule* pull = m_pullSchedule;
    CDeleteMailSchedule* deletion = m_deleteSchedule;
    if (!pull && !deletion)
        return true;
    // No new work may start, and the work under way is cancelled: a dial, a pull blocked in a
    // socket call, the steps of a transaction and a deletion run all stop at once.
    if (pull)
        pull->RequestStop();
    if (deletion)
        deletion->RequestStop();
    if (m_utility)
        m_utility->CancelForShutdown();
    else
        CancelAll();
    bool pullStopped = StopAndDelete(m_pullSchedule, deadline);
    bool deletionStopped = StopAndDelete(m_deleteSchedule, deadline);
    return pullStopped && deletionStopped;
}

bool CComponentManager::WaitForTransactionEvent(DWORD deadline)
{
    if (IsEventSignalled(m_transactionEvent))
        return true;
    if (WaitForSingleObject(m_transactionEvent, Remaining(deadline)) == WAIT_OBJECT_0)
        return true;
    Log(2, "Timeout waiting for background transaction to complete\n");
    return false;
}

BOOL CComponentManager::ShutdownComponents()
{
    const DWORD deadline = GetTickCount() + m_options.shutdownWaitMs;
    if (m_runningTransactions > 0)
        Log(2, "Pendrix waiting for background transaction to complete.\n");
    if (!StopSchedules(deadline)) {
        Log(2, "Timeout waiting for background transaction to complete\n");
        // Their threads still run and use the components: nothing they use may go.
        return FALSE;
    }
    if (!WaitForTransactionEvent(deadline))
        return FALSE;
    Log(2, "Pendrix shutting down components.\n");
    ShutdownEachComponent();
    return TRUE;
}

template <class Interface>
BOOL CComponentManager::CloseSlot(std::atomic<Interface*>& slot)
{
    Interface* component = slot;
    if (!component)
        return TRUE;
    BOOL ok = CloseComponent(&component);
    slot = component;
    return ok;
}

void CComponentManager::ShutdownEachComponent()
{
    CloseSlot(m_popProxy);
    CloseSlot(m_printWorker);
    CloseSlot(m_messageDriver);
    CloseSlot(m_ruleEngine);
    CloseSlot(m_console);
    CloseSlot(m_database);
}

BOOL CComponentManager::CloseComponentObject(IComponent* component)
{
    if (FAILED(component->Shutdown())) {
        Log(4, "CloseComponent: Shutdown () failed!");
        return FALSE;
    }
    ULONG count = component->Release();
    Log(2, "CloseComponent: current reference count is %u\n", count);
    return TRUE;
}
