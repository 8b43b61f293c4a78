#include "diallink/CBusyGate.h"

#include "platform/sync/Sync.h"

namespace {

// The module's gate state. The lock lives as long as the module (it is never deleted).
struct GateState {
    GateState() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    HANDLE idleEvent = nullptr;
    int liveCount = 0;
    int busyCount = 0;
};

GateState& State()
{
    static GateState* state = new GateState;
    return *state;
}

class Locked {
public:
    explicit Locked(GateState& state) : m_state(state) { EnterCriticalSection(&m_state.lock); }
    ~Locked() { LeaveCriticalSection(&m_state.lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    GateState& m_state;
};

} // namespace

CBusyGate::CBusyGate()
{
    GateState& state = State();
    Locked lock(state);
    if (state.liveCount == 0 && !state.idleEvent)
        state.idleEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    if (state.idleEvent)
        ++state.liveCount;
}

CBusyGate::~CBusyGate()
{
    GateState& state = State();
    Locked lock(state);
    if (state.liveCount > 0)
        --state.liveCount;
    if (state.liveCount == 0) {
        if (state.idleEvent)
            CloseHandle(state.idleEvent);
        state.idleEvent = nullptr;
    }
}

bool CBusyGate::Begin()
{
    GateState& state = State();
    Locked lock(state);
    if (!state.idleEvent)
        return false;
    if (state.busyCount == 0 && !ResetEvent(state.idleEvent))
        return false;
    ++state.busyCount;
    return true;
}

bool CBusyGate::End()
{
    GateState& state = State();
    Locked lock(state);
    if (!state.idleEvent)
        return false;
    if (state.busyCount > 0 && --state.busyCount == 0)
        SetEvent(state.idleEvent);
    return true;
}

bool CBusyGate::Wait(DWORD ms)
{
    HANDLE event;
    {
        GateState& state = State();
        Locked lock(state);
        event = state.idleEvent;
    }
    // This gate object is alive, so the event stays open while it is waited for.
    DWORD result = WaitForSingleObject(event, ms);
    return result == WAIT_OBJECT_0 || result == WAIT_TIMEOUT;
}

bool CBusyGate::IsBusy()
{
    GateState& state = State();
    Locked lock(state);
    return state.busyCount != 0;
}

namespace qv::busygate {

bool IdleEventSignalled()
{
    GateState& state = State();
    Locked lock(state);
    return state.idleEvent && IsEventSignalled(state.idleEvent);
}

} // namespace qv::busygate
