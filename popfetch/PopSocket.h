#pragma once
// PopSocket: the fetcher's connection to the mail server. A WinsockSocket that can be upgraded
// to TLS once connected (STLS), and that, while it waits for the server, can use the time.
//
// Once StartTls has succeeded, Receive and SendAll carry the session's data and the TLS records
// go through the plain socket underneath, with its time-out and its cancel; Close ends the TLS
// session with the connection. After a failed StartTls, or a TLS failure later, every Receive
// and SendAll fails: nothing more goes over the connection, and certainly nothing in the clear.
//
// A deadline (SetDeadline) bounds the whole of a pull, however its server spreads its bytes or
// however long it stays silent: no connect, receive or send (the TLS handshake's included) starts
// after it, and one that waits when it comes ends then (each wait lasts at most what is left of
// the time, when that is less than the socket's own time-out). Such a call fails with
// WSAETIMEDOUT and DeadlinePassed() turns true.
//
// A receive that finds nothing to read within idleMs (no data on the socket and none inside the
// TLS session) calls the idle hook on the receiving thread and then waits as before, with its
// whole time-out; the hook must not use the socket.

#include "popfetch/WinsockSocket.h"
#include "platform/tls/TlsClient.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv::pop {

// What a failure of the TLS session itself (not of the connection under it) leaves as the
// socket's last error.
inline constexpr int kTlsFailed = WSAECONNABORTED;

class PopSocket : public WinsockSocket, private qv::tls::TlsTransport {
public:
    PopSocket();
    ~PopSocket() override;

    void SetIdleHook(std::function<void()> hook, DWORD idleMs)
    {
        m_idleHook = std::move(hook);
        m_idleMs = idleMs;
    }

    // The end of the time the connection may be used for, and its length (for the log).
    void SetDeadline(std::chrono::steady_clock::time_point deadline, DWORD limitSeconds)
    {
        m_deadline = deadline;
        m_limitSeconds = limitSeconds;
    }
    bool DeadlinePassed() const { return m_deadlinePassed; }
    DWORD LimitSeconds() const { return m_limitSeconds; }
    // Whether bytes wait to be read, without waiting for any.
    bool Readable();

    // TLS over the connected socket, with the certificate verified for server (the name the
    // account gives). False with TlsError() and TlsFailureText() set (TlsError 0 when the
    // connection itself failed or closed: LastError() then says why).
    bool StartTls(std::string_view server);
    bool Secure() const { return m_tls != nullptr && !m_tlsBroken; }
    // The protocol and cipher of the session ("" without one).
    std::string TlsDescription() const;
    DWORD TlsError() const { return m_tlsError; }
    // Why the TLS session failed ("" when the connection under it failed).
    const std::string& TlsFailureText() const { return m_tlsFailure; }

    bool Connect(const sockaddr_in& address) override;
    int Receive(char* buffer, int size, int flags = 0) override;
    int SendAll(const char* buffer, int length, int flags = 0) override;
    int Close() override;
    int WaitPending(int kind) override;

private:
    int ReceiveRaw(char* buffer, int size) override;
    int SendRaw(const char* data, int length) override;
    // Before a call that may wait: false (WSAETIMEDOUT) once the deadline has passed; else the
    // call's wait is bounded by the time left when that is shorter than the socket's time-out.
    bool InTime();
    // After such a call: result, and the deadline noted as passed when the call's wait was the
    // time left and ran out.
    int Timed(int result);
    // Notes a failure of the session; -1.
    int TlsFailed();

    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    DWORD m_limitSeconds = 0;
    bool m_deadlinePassed = false;
    bool m_waitBounded = false; // the socket's wait is the time left before the deadline
    std::function<void()> m_idleHook;
    DWORD m_idleMs = 0;
    std::unique_ptr<qv::tls::TlsClient> m_tls;
    bool m_tlsBroken = false;
    DWORD m_tlsError = 0;
    std::string m_tlsFailure;
};

} // namespace qv::pop
