#pragma once
// CBusyGate: a counted busy flag of one module, raised while the module loads a library, opens
// or sends an Internet request, or loads a downloaded component.
//
// Its state is a manual-reset event that is signalled while the module is idle. The state is the
// module's own: every gate object of a module shares it, and each module that links this library
// has its own copy (the library is built with hidden symbols, so no module binds to another's).
// Nested or concurrent users only count up and down: the first Begin resets the event, the last
// End sets it.

#include "platform/wintypes.h"

class CBusyGate {
public:
    // The first live gate of the module creates the idle event (signalled).
    CBusyGate();
    // The last live gate closes the event.
    virtual ~CBusyGate();
    CBusyGate(const CBusyGate&) = delete;
    CBusyGate& operator=(const CBusyGate&) = delete;

    // Counts one more operation; false when there is no event or it cannot be reset.
    bool Begin();
    // Counts one operation less (never below 0); false when there is no event.
    bool End();
    // Waits up to ms milliseconds for the module to be idle: true when it is or the time ran
    // out, false when the wait failed.
    bool Wait(DWORD ms);
    bool IsBusy();
};

namespace qv::busygate {

// Whether the module's idle event exists and is signalled (for the tests).
bool IdleEventSignalled();

} // namespace qv::busygate
