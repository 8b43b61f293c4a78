#pragma once
// PopServer: one run of the local POP3 server. Start runs the server thread (PopDepotMain): it
// makes the listener and the maildrop cache, serves every accepted connection on a thread of its
// own until the stop, waits for those threads, frees the cache (which retires the deleted list)
// and then says that it has ended.
//
// Threads: Start and Stop come from the host's thread; the server thread owns the listener and
// the cache; Stop reaches them only through the cancel calls.

#include "localpop/ClientThreads.h"
#include "localpop/LogBudget.h"
#include "localpop/LogonThrottle.h"
#include "localpop/MaildropReadRequests.h"
#include "localpop/PopClientSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

struct IUtility;

namespace qv::popdepot {

class MaildropCache;
class PopListener;

// What a server run allows its connections. Connections that have logged on and those that
// have not have places of their own, so that connections that never log on cannot keep the
// user's mail program out.
struct ServerLimits {
    // How long a connection may stay silent: once logged on / before.
    std::chrono::milliseconds idleTimeout = PopClientSocket::kIdleTimeout;
    std::chrono::milliseconds logonTimeout = PopClientSocket::kLogonTimeout;
    // Logged-on connections served at once: a mail program needs one or a few; every connection
    // has a thread and a bounded buffer. While they are all taken, a new connection is refused
    // with "-ERR" and closed.
    std::size_t maxConnections = 64;
    // Connections that have not logged on yet. While they are all taken, one of them is closed
    // to make room for the new one (ClientThreads::CloseLongestIdle): of the peer (the user that
    // owns the client's end) that holds the most of these places, the one idle longest; idle for
    // at least closeIdleAfter unless the new one's peer holds fewer places. Only when there is
    // none to close is the new one refused.
    std::size_t maxLogonConnections = 16;
    // How long a connection must have been idle before its place goes to a new connection of the
    // same peer: a client between the greeting and its USER is busy, not idle, so a burst of
    // clients is served and not cut.
    std::chrono::milliseconds closeIdleAfter{5000};
    // How long a new connection that finds no place waits for one, not yet greeted, before it is
    // refused: a burst of clients arrives faster than log-ons free places, and is served in the
    // order it came. At most maxWaitingConnections wait; one more is refused at once.
    std::chrono::milliseconds placeWait{10000};
    std::size_t maxWaitingConnections = 256;
    // The spacing of a user name's password checks after its free refusals (LogonThrottle).
    std::chrono::milliseconds firstLogonDelay = LogonThrottle::kFirstDelay;
    std::chrono::milliseconds longestLogonDelay = LogonThrottle::kLongestDelay;
};

class PopServer {
public:
    // How long Stop waits for the server thread, in rounds of one second.
    static constexpr int kStopRounds = 5;
    // Connections refused or closed for want of a place are told in one log line at most this
    // often, with their numbers.
    static constexpr std::chrono::seconds kNoPlaceReportInterval{60};
    // How long the server waits for the maildrop cache's first look at the database before it
    // listens.
    static constexpr std::chrono::milliseconds kFirstLoadWait{10000};
    static constexpr std::chrono::milliseconds kFirstLoadSlice{100};

    explicit PopServer(IUtility* host, const ServerLimits& limits = {});
    // Stops the server when it still runs; waits for the server thread whatever that takes.
    ~PopServer();
    PopServer(const PopServer&) = delete;
    PopServer& operator=(const PopServer&) = delete;

    // Starts the server thread. False when it cannot be started.
    bool Start();
    // Sets the stop flag, ends a waiting accept and every connection's waiting call, and waits
    // up to kStopRounds seconds for the server thread. True when it ended in that time (or was
    // never started).
    bool Stop();

    bool Ended() const { return m_ended.load(); }
    // The server thread's result (0, or the error that ended it), once Ended.
    int ExitCode() const { return m_exitCode.load(); }
    // The port the listener listens on; 0 while it does not listen.
    WORD ListeningPort() const;
    // Has the maildrop cache read the ready messages now and waits up to limit until it offers
    // them: true once it does; false when the wait ended first or the server no longer runs.
    bool OfferReadyMessages(std::chrono::milliseconds limit) { return m_requests.ReadNow(limit); }

private:
    void PopDepotMain();
    // Serves the accepted connection on a thread of its own, or lets it wait for a place
    // (AdmitWaiting), or refuses it when too many wait already (ServerLimits).
    void TakeConnection(SOCKET handle);
    // The admission thread: gives each waiting connection a place as one frees, in the order
    // they came (a peer that holds fewer places may pass by making room), and refuses those
    // whose wait is over. Ends at the stop, closing those still waiting.
    void AdmitWaiting();
    // Serves the connection on a thread of its own / tells it "-ERR" and closes it.
    void Serve(SOCKET handle, std::int64_t peer);
    void Refuse(SOCKET handle);
    // Whether a new connection of peer has a place, after closing an idle one that has not
    // logged on when need be; the refusal's reason for the log when it has none. Under
    // m_admitLock.
    bool MakeRoom(std::int64_t peer, std::string* why);
    // Counts a connection refused (why: the reason) or closed to make room, and writes the
    // report line when one is due (ReportNoPlace). Under m_admitLock.
    void NoteNoPlace(bool refused, const std::string& why);
    // Writes what has been counted since the last report, if anything.
    void ReportNoPlace();
    void ServeConnection(PopClientSocket& client);
    void SetListener(PopListener* listener);

    IUtility* m_host;
    ServerLimits m_limits;
    LogonThrottle m_throttle;
    LogBudget m_logBudget; // the lines of connections that have not logged on, per peer
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_exitCode{0};
    MaildropCache* m_cache = nullptr;       // the server thread's, while it runs
    MaildropReadRequests m_requests;        // answered by the cache's thread while it runs
    mutable std::mutex m_lock;              // guards m_listener and the end
    std::condition_variable m_endSignal;
    PopListener* m_listener = nullptr;
    ClientThreads m_clients;
    // Connections waiting for a place, and the tally below: the server thread's and the
    // admission thread's, under m_admitLock.
    struct Waiting {
        SOCKET handle;
        std::int64_t peer;
        std::chrono::steady_clock::time_point deadline;
    };
    std::mutex m_admitLock;
    std::condition_variable m_admitSignal;
    std::deque<Waiting> m_waiting;
    std::thread m_admission;
    // The tally of connections without a place, since the last report.
    struct NoPlace {
        std::size_t refused = 0;
        std::size_t closed = 0;
        std::string why; // of the last refusal
        std::chrono::steady_clock::time_point nextReport{};
    } m_noPlace;
    std::thread m_thread;
};

} // namespace qv::popdepot
