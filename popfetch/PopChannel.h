#pragma once
// PopChannel: one POP3 connection as the fetcher sees it: commands out, replies in, and the
// conversation in the log.
//
// Replies are read line by line from a buffer of whatever the socket delivered, so a reply split
// over any number of segments, or several replies in one segment, read the same. Every reply has
// a size limit (below) and every socket call the socket's time-out; Cancel from another thread
// ends a waiting call at once.
//
// What is sent and what is logged are two texts: "PASS" is logged as "PASS ********", the secret
// given to SetSecret never reaches the log even when a server echoes it, and text received from
// the server is cut and stripped of control characters before it is logged.
//
// After a reply that could not be read whole (a socket error, a closed connection, a reply over
// its limit) the channel is out of step with the server: InStep() turns false and the caller
// must not send anything more.

#include "popfetch/MessageFileWriter.h"
#include "popfetch/PopSocket.h"

#include "platform/wintypes.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CNamedLogFile;

namespace qv::pop {

// ERROR_BAD_NET_RESP: the server refused a command or answered something that is no POP3 reply.
inline constexpr DWORD kErrorServerRefused = 58;
// ERROR_FILE_TOO_LARGE: a message beyond the size the fetcher stores.
inline constexpr DWORD kErrorMessageTooLarge = 223;

// A status line, greeting included (RFC 1939 allows 512 bytes; this leaves room for wordy
// servers).
inline constexpr std::size_t kMaxStatusLine = 4096;
// A UIDL listing: about 80 bytes per message, so room for several hundred thousand messages.
inline constexpr std::size_t kMaxListingBytes = 64u << 20;
// The header of one message as TOP n 0 gives it.
inline constexpr std::size_t kMaxHeaderBytes = 4u << 20;
// One receive; what a message file gets per write.
inline constexpr int kReceiveBlock = 65536;

enum class Reply {
    Ok,     // "+..."
    Err,    // "-ERR ..." or anything else that does not begin with "+"
    Broken, // no reply could be read (Error() says why); the channel is out of step
};

class PopChannel {
public:
    PopChannel(PopSocket& socket, CNamedLogFile& log);

    // Masked in every logged text (the account's password).
    void SetSecret(std::string secret) { m_secret = std::move(secret); }
    // The mail server as the log names it when the connection fails.
    void SetServerName(std::string server) { m_serverName = std::move(server); }

    // Makes the socket, resolves server (a dotted address as it is, else the name service's first
    // IPv4 address) and connects to port. Off loopback the machine must be on a network
    // (WSAENETDOWN otherwise). False with Error() set.
    bool Connect(const char* server, WORD port, DWORD timeoutMs);
    // Reads and logs the greeting, one line. What the server sends after it before the first
    // command goes out answers nothing: the first Send passes over it (a Warning names the server
    // and quotes its first line), so that it never passes for the reply to that command.
    Reply ReadGreeting();
    // STLS (RFC 2595) and the TLS handshake, with the server's certificate verified for server
    // (the name the account gives, whatever address it was reached at); from then on every
    // command and reply is encrypted. No reply may be outstanding. Bytes the server sent after
    // its "+OK" and before the handshake are refused (they would pass for replies the server
    // never gave in secret). False with Error() set, SecurityFailure() the logged reason (empty
    // for a cancel) and the channel out of step: nothing more is sent over this connection.
    bool StartTls(std::string_view server);
    bool Secure() const { return m_socket.Secure(); }
    // Sends nothing more over this connection, whose server no longer offers STLS although it
    // carried the account's log-on over TLS before: an Error line names the server and says the
    // password was not sent (kept as SecurityFailure()); Error() is kErrorSecureLogOnWithdrawn.
    // Always false.
    bool RefuseClearLogOn();
    // Why the last StartTls failed, as the log says it.
    const std::string& SecurityFailure() const { return m_securityFailure; }
    // Sends one command line (CR LF is added) and reads its status line. A command that holds a
    // line break is not sent (ERROR_INVALID_PARAMETER). No reply to an earlier command may be
    // outstanding.
    Reply Command(std::string_view command);
    // The two halves of Command, for a server that takes commands before it has answered the
    // earlier ones (RFC 2449 PIPELINING): Send sends a command (false when it cannot), ReadReply
    // reads the status line of the oldest command whose reply is outstanding.
    bool Send(std::string_view command);
    Reply ReadReply();
    // How many sent commands still wait for their status line.
    std::size_t Awaiting() const { return m_awaiting.size(); }
    // The last status line read, without its line break.
    const std::string& StatusLine() const { return m_status; }

    // The lines of a multi-line reply after its status line, each without its line break and with
    // its stuffing dot removed, up to the line "." (which is not handed on). onLine answers false
    // to stop the reading at once (the channel is then out of step). A reply over maxBytes is
    // broken off (kErrorServerRefused).
    bool ReadLines(std::size_t maxBytes, const std::function<bool(std::string_view)>& onLine);
    // The rest of a RETR reply, as it came, into writer, up to and including the end line.
    // False when the connection fails or closes first (the writer's file is then incomplete),
    // when a write fails (Error() is the file error and FileFailed() is true), or when the
    // message grows beyond maxBytes (TooLarge() is true; the rest is not read, so the channel
    // is out of step). verbose: whether the Verbose lines of the reading are written.
    bool ReceiveMessage(qv::msg::RawMessageWriter& writer, std::size_t maxBytes, bool verbose);

    // From any thread.
    void Cancel() { m_socket.Cancel(); }
    bool Cancelled() const { return m_socket.Cancelled(); }

    bool InStep() const { return m_inStep; }
    // The caller stopped reading a reply half-way (its message could not be stored): nothing
    // more may be sent.
    void Abandon() { m_inStep = false; }
    bool FileFailed() const { return m_fileFailed; }
    bool TooLarge() const { return m_tooLarge; }
    // The Win32 or Winsock error of the last failure, 0 for none.
    DWORD Error() const { return m_error; }

    // The text as it may be logged: control characters as "?", at most maxLength bytes, and the
    // secret (when not empty) replaced by "********".
    static std::string LoggableText(std::string_view text, std::string_view secret, std::size_t maxLength = 170);

private:
    // Reads the next line into *line (without CR LF; a lone LF also ends a line).
    bool ReadLine(std::string* line, std::size_t maxLength);
    bool ReceiveMore();
    char* Block();
    bool HasPending() const { return m_start < m_pending.size(); }
    void DropPending();
    bool Broken(DWORD error);
    // Passes over what the server sent unasked after its greeting (see ReadGreeting); false when
    // the connection failed or the server sent more than any greeting holds.
    bool PassOverUnasked();
    // Why the connection failed, as the log says it.
    std::string FailureText(DWORD error) const;
    // Broken, with an Error line that names the server and the reason (none for a cancel).
    bool ConnectionFailed(DWORD error, std::string_view during);
    // Broken: the connection cannot be made secure. An Error line names the server and why, and
    // says the password was not sent (none for a cancel); it is kept as SecurityFailure().
    bool SecurityFailed(DWORD error, std::string_view why);
    void LogEvent(std::string_view prefix, std::string_view text);

    PopSocket& m_socket;
    CNamedLogFile& m_log;
    std::string m_secret;
    std::string m_serverName;
    std::string m_lastCommand; // as logged, for the failure's log line
    std::deque<std::string> m_awaiting; // commands sent (as logged) whose replies are not read
    // Received and not yet read: m_pending from m_start on. Lines read move m_start on; the
    // bytes before it go once per receive, not once per line (a listing has thousands).
    std::string m_pending;
    std::size_t m_start = 0;
    std::size_t m_scanned = 0; // m_pending up to here is known to hold no unread line break
    // One receive's bytes, made once per channel and never cleared before use.
    std::unique_ptr<char[]> m_block;
    std::string m_status;
    std::string m_securityFailure;
    DWORD m_error = 0;
    bool m_inStep = true;
    bool m_unasked = false; // the greeting was read and no command was sent yet
    bool m_fileFailed = false;
    bool m_tooLarge = false;
};

// Why a connection failed, as the log says it: "no answer within 60 seconds (time-out)",
// "the server closed the connection", "the connection was refused", ...
std::string SocketFailureText(DWORD error, DWORD timeoutMs);

} // namespace qv::pop
