#include "platform/sync/EventTable.h"

namespace qv::sync::detail {

EventTable& EventTable::Instance()
{
    // Never destroyed: threads may still wait or close handles while statics are torn down.
    static EventTable* table = new EventTable;
    return *table;
}

HANDLE EventTable::OpenHandle(const std::shared_ptr<Event>& event)
{
    auto* handle = new SyncObject{event};
    handles_.insert(handle);
    ++event->openHandles;
    return handle;
}

std::shared_ptr<Event> EventTable::Find(HANDLE handle) const
{
    if (!handle || !handles_.count(handle))
        return nullptr;
    return handle->event;
}

bool EventTable::CloseHandle(HANDLE handle)
{
    if (!handle || !handles_.erase(handle))
        return false;
    Event& event = *handle->event;
    if (--event.openHandles == 0 && !event.name.empty())
        named.erase(event.name); // the name is free again once its last handle is closed
    delete handle;
    return true;
}

} // namespace qv::sync::detail
