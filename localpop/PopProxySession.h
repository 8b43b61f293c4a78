#pragma once
// The life of one client connection (its thread's body): the greeting, then command after
// command until QUIT, the idle time-out, the client's close, a socket failure or the server's
// stop. Each command line goes to the connection's Pop3Protocol; its reply goes back.

#include "localpop/PopClientSocket.h"

#include <atomic>

struct IUtility;

namespace qv::popdepot {

class MaildropSource;

struct SessionContext {
    const std::atomic<bool>* stop = nullptr; // the server's stop flag, read every kPollMs
    MaildropSource* maildrop = nullptr;
    IUtility* host = nullptr;                // may be null
};

// How long the connection waits for input before it looks at the stop flag again.
inline constexpr DWORD kPollMs = 250;

// Runs the conversation and closes the connection. Answers 0 (QUIT or the stop flag), 10060
// (WSAETIMEDOUT: the idle time-out) or the socket error that ended it.
int PopProxySession(PopClientSocket& client, const SessionContext& context);

} // namespace qv::popdepot
