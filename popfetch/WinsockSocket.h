#pragma once
// WinsockSocket: the blocking socket of the POP3 fetcher (its connection to the mail server) and
// of the local POP3 server (its listening socket and each client connection).
//
// Calls block, but never for ever: SetTimeout bounds every connect, send and receive (0 waits
// without limit), and Cancel, from any other thread, ends the call that is waiting at once and
// makes every later call fail, until the socket is closed. A failed call answers false, -1 or
// INVALID_SOCKET and leaves its Winsock error in the thread's last error and in LastError().
//
// Threads: one thread owns the socket and makes all calls; only Cancel may come from another.
// Cancel and the calls that make or drop the handle (Create, Attach, Detach, Close) share a lock,
// so a cancel never reaches a handle that was closed (and perhaps reused) in the meantime.

#include "platform/sock/Winsock.h"

#include <atomic>
#include <mutex>

class WinsockSocket {
public:
    // Starts Windows Sockets 1.1; Started() tells whether the layer gave exactly that version.
    WinsockSocket();
    // Closes an open socket and ends Windows Sockets when the constructor started it.
    virtual ~WinsockSocket();
    WinsockSocket(const WinsockSocket&) = delete;
    WinsockSocket& operator=(const WinsockSocket&) = delete;

    // A socket of the given type in the Internet family, bound to address (dotted) and port, or
    // to any local address when address is null. A failed bind closes the socket again and keeps
    // the bind's error.
    bool Create(WORD port = 0, int type = SOCK_STREAM, const char* address = nullptr);
    // Binds to the dotted address (one that does not parse fails with WSAEINVAL) or, without
    // one, to any local address.
    bool Bind(WORD port, const char* address = nullptr);
    bool Listen(int backlog);
    // Resolves host (a dotted address as it is, else the first IPv4 address of the name
    // service) and connects to it.
    bool ConnectTo(const char* host, WORD port);
    // Connects to an address. The wait is bounded by the time-out and ended by Cancel even when
    // the cancel comes before the connect has begun.
    virtual bool Connect(const sockaddr_in& address);
    // The number of bytes received, 0 when the peer has closed its side, -1 on error (time-out:
    // WSAETIMEDOUT; cancelled: WSAESHUTDOWN or WSAEINTR).
    virtual int Receive(char* buffer, int size, int flags = 0);
    // Sends every byte; the number sent (length), or -1 on error.
    virtual int SendAll(const char* buffer, int length, int flags = 0);
    // Accepts the next connection into other (which must have no handle). On failure other's
    // handle stays INVALID_SOCKET and the error is kept.
    virtual bool Accept(WinsockSocket& other, sockaddr* address = nullptr, int* length = nullptr);
    // Closes the socket; 0, or the result of closesocket. Clears a caller's blocking flag.
    virtual int Close();
    // Hook for a call that would block (kind: 1 read, 2 write, 16 connect): waits a short slice
    // for the socket to be ready, so that a non-blocking socket does not spin. Answers 1 to try
    // again, 0 to give up (cancelled, or the call's time-out has run out: the last error then
    // says which).
    virtual int WaitPending(int kind);

    // Takes over a handle (false for INVALID_SOCKET) / gives the handle away and forgets it.
    // The time-out is applied to an attached handle.
    bool Attach(SOCKET handle);
    SOCKET Detach();

    // Time-out of every later connect, send and receive, in milliseconds (0: none).
    bool SetTimeout(DWORD milliseconds);
    DWORD Timeout() const { return m_timeoutMs; }
    // From any thread: ends a call that waits now and fails every later one with WSAESHUTDOWN.
    void Cancel();
    bool Cancelled() const { return m_cancelled.load(); }

    // A caller that runs a blocking call of its own points this at its busy flag: while the flag
    // is set, Connect, Receive and SendAll fail at once with WSAEINPROGRESS (Receive and SendAll
    // answer -1, never a count that could pass for data or the peer's close). Null: none.
    void SetBlockingFlag(std::atomic<bool>* flag) { m_blockingFlag = flag; }

    SOCKET Handle() const { return m_handle; }
    bool Started() const { return m_started; }
    int LastError() const { return m_lastError; }

    // Kept for callers that wait on the socket themselves.
    static constexpr DWORD kWaitTimeMs = 2000;

protected:
    // Keep error as the call's Winsock error; false, or result.
    bool Fail(int error);
    int FailWith(int error, int result);

private:
    bool BlockingCallRunning();
    bool ApplyTimeout();
    bool FinishConnect();

    SOCKET m_handle = INVALID_SOCKET;
    std::atomic<bool>* m_blockingFlag = nullptr;
    int m_connectResult = -1; // of a pending connect, -1 while unknown
    DWORD m_timeoutMs = 0;
    DWORD m_waitedMs = 0;     // of the current wait for a pending call
    bool m_started = false;
    int m_lastError = 0;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_handleLock;  // Cancel against Create, Attach, Detach and Close
};
