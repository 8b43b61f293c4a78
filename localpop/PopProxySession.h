#pragma once
// The life of one client connection (its thread's body): the greeting, then command after
// command until QUIT, the idle time-out, the client's close, a socket failure or the server's
// stop. Each command line goes to the connection's Pop3Protocol; its reply goes back.

#include "localpop/PopClientSocket.h"

#include <atomic>
#include <chrono>

struct IUtility;

namespace qv::popdepot {

class LogBudget;
class LogonThrottle;
class MaildropSource;

struct SessionContext {
    const std::atomic<bool>* stop = nullptr; // the server's stop flag, read every kPollMs
    MaildropSource* maildrop = nullptr;
    IUtility* host = nullptr;                // may be null
    LogonThrottle* throttle = nullptr;       // spaces out password checks; null: none
    LogBudget* logBudget = nullptr;          // the lines logged before the log-on; null: no bound
    // The idle time-out once the client has logged on (before: the socket's own).
    std::chrono::milliseconds loggedOnTimeout = PopClientSocket::kIdleTimeout;
};

// How long the connection waits for input before it looks at the stop flag again.
inline constexpr DWORD kPollMs = 250;
// How often a log-on that waits (its password check for its turn, the maildrop for its first
// reading) looks whether its client has gone; a turn that comes free is taken at once.
inline constexpr DWORD kTurnPollMs = 50;

// Invalid commands a client may send before its log-on (Pop3Protocol::RefusedAsInvalid, and
// lines too long to be commands): each is refused as usual, and the next one is answered with
// "-ERR Too many invalid commands." and ends the connection. Room for a client that probes CAPA,
// AUTH and STLS (RFC 2449, 5034, 2595), which this server does not offer, and errs twice more;
// USER, PASS and QUIT are never invalid in their states, and refused passwords are counted by
// the throttle. A client that never logs on so cannot send more than a few lines' worth of log.
inline constexpr int kInvalidCommandsBeforeLogon = 5;

// Runs the conversation and closes the connection. Answers 0 (QUIT, the stop flag, or a client
// that left while its log-on waited), 10060 (WSAETIMEDOUT: the idle time-out, which before the
// log-on runs on while the password check waits its turn), 10053 (WSAECONNABORTED: closed after
// LogonThrottle::kFailuresPerConnection refused log-ons, or after kInvalidCommandsBeforeLogon
// invalid commands and one more) or the socket error that ended it.
//
// Until the client has logged on, the connection's Events come out of its peer's budget of lines
// (LogBudget): connections opened again and again cannot push the user's history out of the log.
//
// A password is checked only when the throttle lets it (the wait comes before the check, for a
// right password and a wrong one alike), and the answer follows the check at once. While it
// waits, the connection watches its client: one that leaves ends the connection at once, and its
// password is never checked. A right password is answered only once the maildrop has been read
// (within the log-on's time; else "-ERR" and the client may try again): never with a maildrop
// that looks empty because it has not been read. A refused log-on is logged (Warning, with the
// user name). Once the client has logged on, the connection takes the logged-on idle time-out.
// The message of a RETR or TOP is sent in pieces as it is read from its file.
int PopProxySession(PopClientSocket& client, const SessionContext& context);

} // namespace qv::popdepot
