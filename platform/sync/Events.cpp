// Creating, opening, setting and closing events.

#include "platform/sync/EventTable.h"

using qv::sync::detail::Event;
using qv::sync::detail::EventTable;

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char* name)
{
    EventTable& table = EventTable::Instance();
    std::lock_guard lock(table.mutex);
    std::string key = name ? name : "";
    if (!key.empty()) {
        auto it = table.named.find(key);
        if (it != table.named.end()) {
            HANDLE handle = table.OpenHandle(it->second);
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
    }
    auto event = std::make_shared<Event>();
    event->manualReset = manualReset != FALSE;
    event->signalled = initialState != FALSE;
    event->name = key;
    if (!key.empty())
        table.named.emplace(key, event);
    HANDLE handle = table.OpenHandle(event);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HANDLE OpenEventA(DWORD, BOOL, const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    EventTable& table = EventTable::Instance();
    std::lock_guard lock(table.mutex);
    auto it = table.named.find(name);
    if (it == table.named.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return table.OpenHandle(it->second);
}

namespace {

// Runs change on the handle's event under the lock; FALSE (ERROR_INVALID_HANDLE) for a handle
// that is not open.
template <class Change>
BOOL WithEvent(HANDLE handle, Change change)
{
    EventTable& table = EventTable::Instance();
    std::lock_guard lock(table.mutex);
    auto event = table.Find(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    change(*event);
    return TRUE;
}

} // namespace

BOOL SetEvent(HANDLE handle)
{
    return WithEvent(handle, [](Event& e) {
        e.signalled = true;
        e.WakeWaiters();
    });
}

BOOL ResetEvent(HANDLE handle)
{
    return WithEvent(handle, [](Event& e) { e.signalled = false; });
}

bool IsEventSignalled(HANDLE handle)
{
    bool signalled = false;
    WithEvent(handle, [&](Event& e) { signalled = e.signalled; });
    return signalled;
}

BOOL CloseHandle(HANDLE handle)
{
    EventTable& table = EventTable::Instance();
    std::lock_guard lock(table.mutex);
    if (!table.CloseHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
