#pragma once
// ClientThreads: the server's live connections, each with its thread and its socket.
//
// Ownership: each entry owns its PopClientSocket, which lives until its thread has been joined,
// so Cancel from another thread never reaches a freed socket. The server thread adds entries and
// joins them; CancelAll may come from any thread.

#include "localpop/PopClientSocket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qv::popdepot {

class ClientThreads {
public:
    using Body = std::function<void(PopClientSocket&)>;

    ClientThreads() = default;
    ~ClientThreads() { JoinAll(); }
    ClientThreads(const ClientThreads&) = delete;
    ClientThreads& operator=(const ClientThreads&) = delete;

    // Takes over the accepted handle (of peer, PopClientSocket::PeerOf) and runs body on a thread
    // of its own. False (the handle closed) when the socket or the thread cannot be had.
    bool Start(SOCKET handle, std::int64_t peer, std::chrono::milliseconds idleTimeout, const Body& body);
    // Joins the threads that have ended.
    void Reap();
    // Ends every connection's waiting call (at a stop).
    void CancelAll();
    // Waits for every thread to end.
    void JoinAll();

    // The connections that go on (neither ended nor closed to make room), by whether they have
    // logged on.
    struct Census {
        std::size_t loggedOn = 0;
        std::size_t notLoggedOn = 0;
    };
    Census TakeCensus() const;
    // Closes a connection that has not logged on, to make room for a new one of newcomer: the
    // one idle longest (its client silent, its password check waiting its turn, or its reply
    // waiting for a client that does not take it) of a peer that holds the most places of
    // connections not logged on. When the newcomer's peer holds fewer
    // places than that peer, any idle one will do; otherwise only one idle for at least minIdle.
    // A peer's many connections so never cost a peer with fewer its place, and a peer's own new
    // connections take the place only of one that has been silent a real while. A connection
    // whose command is being handled is never closed so. False when there is none to close.
    bool CloseLongestIdle(std::int64_t newcomer, std::chrono::milliseconds minIdle);

private:
    struct Client {
        std::unique_ptr<PopClientSocket> socket;
        std::thread thread;
        std::atomic<bool> done{false};
        bool closed = false; // by CloseLongestIdle (under the lock)
    };

    mutable std::mutex m_lock;
    std::list<std::unique_ptr<Client>> m_clients;
};

} // namespace qv::popdepot
