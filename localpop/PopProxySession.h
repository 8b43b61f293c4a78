#pragma once
// The life of one client connection (its thread's body): the greeting, then command after
// command until QUIT, the idle time-out, the client's close, a socket failure or the server's
// stop. Each command line goes to the connection's Pop3Protocol; its reply goes back.

#include "localpop/PopClientSocket.h"

#include <atomic>

struct IUtility;

namespace qv::popdepot {

class LogonThrottle;
class MaildropSource;

struct SessionContext {
    const std::atomic<bool>* stop = nullptr; // the server's stop flag, read every kPollMs
    MaildropSource* maildrop = nullptr;
    IUtility* host = nullptr;                // may be null
    LogonThrottle* throttle = nullptr;       // delays refused log-ons; null: no delay
};

// How long the connection waits for input before it looks at the stop flag again.
inline constexpr DWORD kPollMs = 250;

// Runs the conversation and closes the connection. Answers 0 (QUIT or the stop flag), 10060
// (WSAETIMEDOUT: the idle time-out), 10053 (WSAECONNABORTED: closed after
// LogonThrottle::kFailuresPerConnection refused log-ons) or the socket error that ended it.
//
// A refused log-on is logged (Warning, with the user name) and answered after the throttle's
// delay. The message of a RETR or TOP is sent in pieces as it is read from its file.
int PopProxySession(PopClientSocket& client, const SessionContext& context);

} // namespace qv::popdepot
