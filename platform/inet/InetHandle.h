#pragma once
// The objects behind HINTERNET values and the table that hands them out.
//
// Ownership: the table holds one reference to each open handle's object; InternetCloseHandle
// drops it. A child (a connection, a request) holds its parent, so a session's cookie store
// outlives the session handle for as long as a request made on it exists. A call holds the
// object it works on for its whole length, so closing a handle from another thread never frees
// memory under that call: it only cancels it. Parents know their children weakly, to cancel
// them.

#include "platform/inet/WinInet.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace qv::inet {

enum class HandleKind { Session, Connection, Request };

struct Timeouts {
    DWORD connectMs = 60000;
    DWORD sendMs = 60000;
    DWORD receiveMs = 60000;
};

class InetHandle : public std::enable_shared_from_this<InetHandle> {
public:
    InetHandle(HandleKind kind, std::shared_ptr<InetHandle> parent);
    virtual ~InetHandle() = default;
    InetHandle(const InetHandle&) = delete;
    InetHandle& operator=(const InetHandle&) = delete;

    HandleKind Kind() const { return m_kind; }
    const std::shared_ptr<InetHandle>& Parent() const { return m_parent; }

    // This handle or one above it has been closed.
    bool Cancelled() const;
    // Marks the handle closed and cancels what waits in it or below it.
    void Close();
    void AddChild(const std::shared_ptr<InetHandle>& child);

    Timeouts GetTimeouts() const;
    // option: one of the INTERNET_OPTION_*_TIMEOUT values; false for another option.
    bool SetTimeout(DWORD option, DWORD ms);
    static bool GetTimeoutOption(const Timeouts& t, DWORD option, DWORD* ms);

    // The defaults of new sessions (the time-outs set on a null handle).
    static Timeouts DefaultTimeouts();
    static bool SetDefaultTimeout(DWORD option, DWORD ms);

protected:
    // Wakes a call that waits in this handle; called from the closing thread.
    virtual void OnCancel() {}

private:
    void CancelTree();

    const HandleKind m_kind;
    const std::shared_ptr<InetHandle> m_parent;
    std::atomic<bool> m_closed{false};
    mutable std::mutex m_mutex;
    Timeouts m_timeouts;
    std::vector<std::weak_ptr<InetHandle>> m_children;
};

// HINTERNET values are numbers that name a table entry, never pointers to the object, so a
// stale handle is refused instead of followed.
class HandleTable {
public:
    static HINTERNET Add(std::shared_ptr<InetHandle> object);
    static std::shared_ptr<InetHandle> Find(HINTERNET handle);
    static std::shared_ptr<InetHandle> Remove(HINTERNET handle);
};

// The object behind a handle, if it is of the given type; sets ERROR_INVALID_HANDLE or
// ERROR_INTERNET_INCORRECT_HANDLE_TYPE otherwise.
template <typename T>
std::shared_ptr<T> FindHandle(HINTERNET handle, HandleKind kind)
{
    std::shared_ptr<InetHandle> object = HandleTable::Find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (object->Kind() != kind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}

} // namespace qv::inet
