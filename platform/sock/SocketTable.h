#pragma once
// What the socket layer knows of each socket it made, beyond what the kernel keeps: whether
// it was made non-blocking, shut down or is being closed, and which calls are waiting on it.
// This is what lets a cancel from another thread end a waiting call at once with a Winsock
// error that says so, and lets closesocket() wait until the woken calls have left the socket
// before its descriptor is released (and perhaps reused by the next socket).
//
// Ownership: the table owns one entry per open socket; a Call shares its entry, so a call
// that is still on its way out after the socket was closed never touches freed memory.
//
// Locking: the table's lock guards only which sockets it knows, and is taken for writing only
// when a socket is made or closed; what it knows of each socket has a lock of its own. Calls
// on different sockets (every connection of a server sending, receiving and waiting on its own)
// so never wait for each other.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace qv::sock {

struct SocketFlags {
    bool nonBlocking = false;
    bool shutReceive = false; // shutdown() of receiving (or both) was asked
    bool shutSend = false;    // shutdown() of sending (or both) was asked
    bool closing = false;     // closesocket() is under way
    bool connectPending = false; // a non-blocking connect has not been seen to finish
    int pendingError = 0;     // a WSA error kept for SO_ERROR (a failed non-blocking connect)
};

class SocketTable {
    struct Entry {
        std::mutex lock; // flags and calls
        std::condition_variable callsDone;
        SocketFlags flags;
        int calls = 0;
    };

public:
    static SocketTable& Instance();

    void Add(int fd, bool nonBlocking);
    bool Contains(int fd);

    // One call that may wait on a socket, from its start to its end. False (operator bool)
    // when the socket is unknown or being closed.
    class Call {
    public:
        Call(SocketTable& table, int fd);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        explicit operator bool() const { return m_entry != nullptr; }
        SocketFlags Flags() const;
        // The call was woken by a cancel from another thread (closesocket or shutdown).
        bool Cancelled() const;

    private:
        std::shared_ptr<Entry> m_entry;
    };

    // Changes under the socket's lock; false when the socket is unknown or being closed.
    template <typename Change>
    bool Update(int fd, Change change)
    {
        std::shared_ptr<Entry> entry = Find(fd);
        if (!entry)
            return false;
        std::lock_guard lock(entry->lock);
        if (entry->flags.closing)
            return false;
        change(entry->flags);
        return true;
    }
    bool Read(int fd, SocketFlags* flags);

    // Marks the socket as closing, wakes the calls that wait on it (shutdown of both
    // directions) and waits for them to leave, then forgets it. False when the socket is
    // unknown or already being closed. The caller then closes the descriptor.
    bool Remove(int fd);

private:
    // The entry of fd; null when the socket is unknown.
    std::shared_ptr<Entry> Find(int fd);

    std::shared_mutex m_mutex; // m_entries
    std::unordered_map<int, std::shared_ptr<Entry>> m_entries;
};

} // namespace qv::sock
