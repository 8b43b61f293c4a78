// Waiting for one or several events, with a time-out.

#include "platform/sync/EventTable.h"

#include <algorithm>
#include <chrono>

using qv::sync::detail::Event;
using qv::sync::detail::EventTable;

namespace {

constexpr DWORD kMaxWaitObjects = 64; // as many handles as one wait takes

using Events = std::vector<std::shared_ptr<Event>>;

// Adds the waiter's condition variable to each event for the time of the wait.
class WaiterRegistration {
public:
    WaiterRegistration(const Events& events, std::condition_variable* cv) : events_(events), cv_(cv)
    {
        for (auto& e : events_)
            e->waiters.push_back(cv_);
    }
    ~WaiterRegistration()
    {
        for (auto& e : events_) {
            auto it = std::find(e->waiters.begin(), e->waiters.end(), cv_);
            if (it != e->waiters.end())
                e->waiters.erase(it);
        }
    }
    WaiterRegistration(const WaiterRegistration&) = delete;
    WaiterRegistration& operator=(const WaiterRegistration&) = delete;

private:
    const Events& events_;
    std::condition_variable* cv_;
};

void Take(Event& e)
{
    if (!e.manualReset)
        e.signalled = false;
}

// The result when the wait is satisfied now (taking the auto-reset events it consumes), else
// WAIT_TIMEOUT. Lock held.
DWORD TryTake(const Events& events, bool waitAll)
{
    if (waitAll) {
        for (auto& e : events)
            if (!e->signalled)
                return WAIT_TIMEOUT;
        for (auto& e : events)
            Take(*e);
        return WAIT_OBJECT_0;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i]->signalled) {
            Take(*events[i]);
            return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        }
    }
    return WAIT_TIMEOUT;
}

DWORD Failed(DWORD error)
{
    SetLastError(error);
    return WAIT_FAILED;
}

bool HasDuplicates(const Events& events)
{
    for (std::size_t i = 0; i < events.size(); ++i)
        for (std::size_t j = i + 1; j < events.size(); ++j)
            if (events[i] == events[j])
                return true;
    return false;
}

} // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > kMaxWaitObjects || !handles)
        return Failed(ERROR_INVALID_PARAMETER);
    EventTable& table = EventTable::Instance();
    std::unique_lock lock(table.mutex);
    Events events;
    for (DWORD i = 0; i < count; ++i) {
        auto e = table.Find(handles[i]);
        if (!e)
            return Failed(ERROR_INVALID_HANDLE);
        events.push_back(std::move(e));
    }
    // Waiting for all of one event twice could never take it twice at once.
    if (waitAll && HasDuplicates(events))
        return Failed(ERROR_INVALID_PARAMETER);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::condition_variable cv;
    WaiterRegistration registration(events, &cv);
    for (;;) {
        DWORD result = TryTake(events, waitAll != FALSE);
        if (result != WAIT_TIMEOUT)
            return result;
        if (milliseconds == INFINITE)
            cv.wait(lock);
        else if (cv.wait_until(lock, deadline) == std::cv_status::timeout)
            return TryTake(events, waitAll != FALSE);
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}
