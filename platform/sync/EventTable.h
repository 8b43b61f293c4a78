#pragma once
// The objects behind event handles. One process-wide lock guards every event's state, the
// handles and the names, so a wait on several events sees and takes them in one step.
//
// Ownership: a handle (SyncObject) owns a reference to its event; the name table holds one too
// while any handle of a named event is open; a waiter holds one while it waits, so closing a
// handle under a waiting thread is safe.

#include "platform/sync/Sync.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qv::sync::detail {

struct Event {
    bool manualReset = false;
    bool signalled = false;
    std::string name;                              // empty when unnamed
    int openHandles = 0;
    std::vector<std::condition_variable*> waiters; // one per waiting thread

    void WakeWaiters()
    {
        for (auto* cv : waiters)
            cv->notify_one();
    }
};

class EventTable {
public:
    static EventTable& Instance();

    std::mutex mutex; // guards everything below and every Event

    // A new handle to event (lock held).
    HANDLE OpenHandle(const std::shared_ptr<Event>& event);
    // The event of a live handle, or null (lock held).
    std::shared_ptr<Event> Find(HANDLE handle) const;
    // Closes a live handle; false for an unknown one (lock held).
    bool CloseHandle(HANDLE handle);

    std::unordered_map<std::string, std::shared_ptr<Event>> named;

private:
    std::unordered_set<HANDLE> handles_;
};

} // namespace qv::sync::detail

// What an event handle points to.
struct SyncObject {
    std::shared_ptr<qv::sync::detail::Event> event;
};
