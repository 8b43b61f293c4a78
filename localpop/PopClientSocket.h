#pragma once
// PopClientSocket: one accepted connection of the local POP3 server, with its input buffer and
// its idle deadline.
//
// Input is read into a buffer of the connection and handed out one line at a time, so commands
// that arrive together in one packet are all answered, in order. A line ends with LF (normally
// CR LF; the CR is removed). A line longer than kMaxLineLength is dropped up to its end and
// reported once as TooLong; the lines after it are read as usual.
//
// The connection also says where it stands, for the server's thread, which chooses the
// connection to close when too many have not logged on: who its peer is, whether it has logged
// on, and whether it is idle and since when. Idle is waiting for the client, and also waiting for
// the turn of its password check: either way the connection does nothing but hold its place.
// Before the log-on, waiting for the client includes a reply that the client does not take
// (its send waits for room): a connection never holds its place by not reading.
//
// A reply to a client that has not logged on goes out whole within the idle time-out (the
// log-on's), however the client takes it in; one that has not, fails the connection. Once the
// client has logged on, the time-out bounds each wait of a send instead: a mail program that
// reads a large message slowly takes as long as it needs.
//
// Threads: the connection's thread makes every call; Cancel, LoggedOn, IsIdle and IdleSince may
// come from any thread.

#include "popfetch/WinsockSocket.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::popdepot {

class PopClientSocket {
public:
    using Clock = std::chrono::steady_clock;
    // A connection that sends no command for this long is closed: once logged on (RFC 1939
    // asks for at least ten minutes) / before (a mail program logs on at once; a connection
    // that does not only takes a place).
    static constexpr std::chrono::seconds kIdleTimeout{600};
    static constexpr std::chrono::seconds kLogonTimeout{30};
    // The longest command line taken, line break included. RFC 2449 allows 255 bytes; this
    // leaves room for PASS with the longest password an account can have (255 bytes).
    static constexpr std::size_t kMaxLineLength = 512;
    // Bytes taken from the socket at once.
    static constexpr std::size_t kReceiveChunk = 4096;

    explicit PopClientSocket(std::chrono::milliseconds idleTimeout = kIdleTimeout);

    // Takes over an accepted handle whose client's end belongs to peer (PeerOf); sends are
    // bounded by the idle time-out.
    bool Attach(SOCKET handle, std::int64_t peer = kUnknownPeer);
    // The user ID that owns the client's end of an accepted connection; kUnknownPeer when it
    // cannot be told.
    static constexpr std::int64_t kUnknownPeer = -1;
    static std::int64_t PeerOf(SOCKET handle);
    std::int64_t Peer() const { return m_peer; }

    enum class Input {
        Line,    // a command line is in *line
        TooLong, // a line longer than kMaxLineLength was dropped
        None,    // nothing complete within the wait
        Closed,  // the client closed the connection
        Failed,  // the socket failed (LastError says why)
    };
    // The next line of input, waiting up to waitMs for more bytes when the buffer holds none.
    Input ReadLine(std::string* line, DWORD waitMs);

    // Sends the text as it is / followed by CR LF; every byte, or false.
    bool SendText(std::string_view text);
    bool SendLine(std::string_view text);

    // Waits up to waitMs for the client while a command of its is being handled, keeping what
    // it sends for later. True when the client has closed the connection (or it failed): nobody
    // is left to answer.
    bool ClientGone(DWORD waitMs);

    // deadline := now + the idle time-out / whether now is at or past it.
    void ResetDeadline() { m_deadline = Clock::now() + m_idleTimeout; }
    bool Expired() const { return Clock::now() >= m_deadline; }
    // Another idle time-out (also the bound of every send) from the next ResetDeadline on.
    void SetIdleTimeout(std::chrono::milliseconds idleTimeout);

    // The client has logged on (from here on, sends block).
    void MarkLoggedOn();
    bool LoggedOn() const { return m_loggedOn.load(); }
    // Busy from a command line's arrival until its answer has been sent (but for the wait of a
    // password check for its turn, and before the log-on for the wait of a send for room); idle
    // otherwise.
    void SetBusy(bool busy);
    bool IsIdle() const { return !m_busy.load(); }
    // When the connection last became idle (or was made).
    Clock::time_point IdleSince() const { return Clock::time_point(Clock::duration(m_idleSince.load())); }

    int Close() { return m_socket.Close(); }
    // From any thread: ends a waiting call and fails every later one.
    void Cancel() { m_socket.Cancel(); }
    int LastError() const { return m_socket.LastError(); }

private:
    // The connection's socket, which tells it when a send has to wait for the client.
    class Socket final : public WinsockSocket {
    public:
        explicit Socket(PopClientSocket& owner) : m_owner(owner) {}
        int WaitPending(int kind) override;

    private:
        PopClientSocket& m_owner;
    };

    // While the client has not logged on, the socket does not block: a send waits for room in
    // slices (WinsockSocket::WaitPending), all of them within the time-out.
    void SetBlocking(bool blocking);
    bool TakeLine(std::string* line, Input* got);
    void Append(std::string_view data);
    // 1 readable, 0 not within waitMs, -1 failed.
    int WaitReadable(DWORD waitMs);

    Socket m_socket{*this};
    bool m_sendWaits = false; // a busy connection's send waits for the client (idle meanwhile)
    std::int64_t m_peer = kUnknownPeer;
    std::chrono::milliseconds m_idleTimeout;
    std::atomic<bool> m_loggedOn{false};
    std::atomic<bool> m_busy{false};
    std::atomic<Clock::rep> m_idleSince;
    Clock::time_point m_deadline;
    std::string m_buffer;
    bool m_discarding = false;    // inside a line that is too long, up to its end
    bool m_tooLongPending = false; // a too-long line has ended and is not yet reported
};

} // namespace qv::popdepot
