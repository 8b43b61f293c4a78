#include "popfetch/PopChannel.h"

#include "interfaces/IPullEngine.h"
#include "mailstore/CNamedLogFile.h"
#include "platform/inet/InternetAttemptConnect.h"
#include "platform/inet/WinInet.h"
#include "popfetch/PopUniqueIds.h"

#include <cstring>

namespace qv::pop {

namespace {

constexpr std::string_view kMask = "********";

std::string Quoted(std::string_view text)
{
    std::string quoted(1, '"');
    quoted.append(text).append(1, '"');
    return quoted;
}

bool IsLoopback(const sockaddr_in& address)
{
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

} // namespace

std::string SocketFailureText(DWORD error, DWORD timeoutMs)
{
    switch (error) {
    case WSAETIMEDOUT:
        return "no answer within " + std::to_string((timeoutMs + 999) / 1000) + " seconds (time-out)";
    case WSAECONNRESET:
        return "the server closed the connection";
    case WSAECONNREFUSED:
        return "the connection was refused";
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
        return "the server cannot be reached";
    case WSAHOST_NOT_FOUND:
        return "the server's name is not known";
    case WSAENETDOWN:
        return "there is no network";
    default:
        return "Winsock error " + std::to_string(error);
    }
}

PopChannel::PopChannel(PopSocket& socket, CNamedLogFile& log)
    : m_socket(socket), m_log(log)
{
}

std::string PopChannel::LoggableText(std::string_view text, std::string_view secret, std::size_t maxLength)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < maxLength; ++i) {
        if (!secret.empty() && text.substr(i).starts_with(secret)) {
            out += kMask;
            i += secret.size() - 1;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    return out.substr(0, maxLength);
}

void PopChannel::LogEvent(std::string_view prefix, std::string_view text)
{
    m_log.Event((std::string(prefix) + LoggableText(text, m_secret)).c_str());
}

bool PopChannel::Broken(DWORD error)
{
    m_error = error;
    m_inStep = false;
    return false;
}

std::string PopChannel::FailureText(DWORD error) const
{
    if (m_socket.DeadlinePassed()) {
        const DWORD seconds = m_socket.LimitSeconds();
        return "the check of the account took longer than its limit of " +
               (seconds < 120 ? std::to_string(seconds) + " seconds" : std::to_string((seconds + 59) / 60) + " minutes");
    }
    if (error == static_cast<DWORD>(kTlsFailed) && !m_socket.TlsFailureText().empty())
        return "the secure connection failed (" + m_socket.TlsFailureText() + ")";
    return SocketFailureText(error, m_socket.Timeout());
}

bool PopChannel::ConnectionFailed(DWORD error, std::string_view during)
{
    if (m_socket.Cancelled()) {
        m_log.Verbose("The connection to the mail server was cancelled.");
    } else {
        const std::string why = FailureText(error);
        m_log.Error(("The connection to the mail server " + LoggableText(m_serverName, m_secret) + " failed " +
                     std::string(during) + ": " + why + ".")
                        .c_str());
    }
    return Broken(error);
}

bool PopChannel::SecurityFailed(DWORD error, std::string_view why)
{
    m_securityFailure.clear();
    if (m_socket.Cancelled()) {
        m_log.Verbose("The connection to the mail server was cancelled.");
    } else {
        m_securityFailure = "The secure connection to the mail server " + LoggableText(m_serverName, m_secret) +
                            " failed: " + LoggableText(why, m_secret) + ". The password was not sent.";
        m_log.Error(m_securityFailure.c_str());
    }
    return Broken(error);
}

bool PopChannel::StartTls(std::string_view server)
{
    m_securityFailure.clear();
    const Reply reply = Command("STLS");
    if (reply == Reply::Broken)
        return false;
    if (reply == Reply::Err)
        return SecurityFailed(ERROR_INTERNET_SECURITY_CHANNEL_ERROR, "it refused STLS");
    if (HasPending())
        return SecurityFailed(ERROR_INTERNET_SECURITY_CHANNEL_ERROR, "it sent data before the encryption began");
    if (m_socket.StartTls(server)) {
        // The protocol and cipher are for whoever follows a check step by step.
        m_log.Verbose(("The connection to the mail server " + LoggableText(m_serverName, m_secret) +
                       " is encrypted (" + m_socket.TlsDescription() + ").")
                          .c_str());
        return true;
    }
    if (m_socket.TlsError() != 0)
        return SecurityFailed(m_socket.TlsError(), m_socket.TlsFailureText());
    // The connection under the handshake failed or closed.
    const DWORD error = static_cast<DWORD>(m_socket.LastError());
    return SecurityFailed(error, FailureText(error));
}

bool PopChannel::RefuseClearLogOn()
{
    // Short enough that the log keeps the whole line (170 characters) for a server name of 30.
    return SecurityFailed(kErrorSecureLogOnWithdrawn, "it no longer offers STLS, which it offered before");
}

bool PopChannel::Connect(const char* server, WORD port, DWORD timeoutMs)
{
    m_tooLarge = false;
    m_fileFailed = false;
    m_lastCommand.clear();
    m_awaiting.clear();
    m_unasked = false;
    if (!m_socket.Create() || !m_socket.SetTimeout(timeoutMs))
        return Broken(static_cast<DWORD>(m_socket.LastError()));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = inet_addr(server);
    if (remote.sin_addr.s_addr == INADDR_NONE) {
        hostent* host = gethostbyname(server);
        if (!host || !host->h_addr_list || !host->h_addr_list[0])
            return ConnectionFailed(WSAGetLastError() ? static_cast<DWORD>(WSAGetLastError()) : WSAHOST_NOT_FOUND,
                                    "while connecting");
        std::memcpy(&remote.sin_addr.s_addr, host->h_addr_list[0], sizeof remote.sin_addr.s_addr);
    }
    // A mail server on this machine is reachable without any network.
    if (!IsLoopback(remote) && InternetAttemptConnect(0) != ERROR_SUCCESS)
        return ConnectionFailed(WSAENETDOWN, "while connecting");
    if (!m_socket.Connect(remote))
        return ConnectionFailed(static_cast<DWORD>(m_socket.LastError()), "while connecting");
    DropPending();
    m_inStep = true;
    return true;
}

char* PopChannel::Block()
{
    if (!m_block)
        m_block = std::make_unique_for_overwrite<char[]>(kReceiveBlock);
    return m_block.get();
}

void PopChannel::DropPending()
{
    m_pending.clear();
    m_start = 0;
    m_scanned = 0;
}

bool PopChannel::ReceiveMore()
{
    char* block = Block();
    int n = m_socket.Receive(block, kReceiveBlock);
    if (n <= 0) {
        const std::string during = m_lastCommand.empty() ? std::string("waiting for its greeting")
                                                         : "waiting for the reply to " + Quoted(m_lastCommand);
        return ConnectionFailed(n == 0 ? static_cast<DWORD>(WSAECONNRESET) : static_cast<DWORD>(m_socket.LastError()),
                                during);
    }
    if (m_start > 0) {
        m_pending.erase(0, m_start);
        m_scanned -= m_start;
        m_start = 0;
    }
    m_pending.append(block, static_cast<std::size_t>(n));
    return true;
}

bool PopChannel::ReadLine(std::string* line, std::size_t maxLength)
{
    for (;;) {
        std::size_t lf = m_pending.find('\n', m_scanned);
        if (lf != std::string::npos) {
            std::size_t end = (lf > m_start && m_pending[lf - 1] == '\r') ? lf - 1 : lf;
            if (end - m_start > maxLength)
                break;
            line->assign(m_pending, m_start, end - m_start);
            m_start = m_scanned = lf + 1;
            if (m_start == m_pending.size())
                DropPending();
            return true;
        }
        m_scanned = m_pending.size();
        // The line break may still come; the CR before it does not count against the limit.
        if (m_pending.size() - m_start > maxLength + 1)
            break;
        if (!ReceiveMore())
            return false;
    }
    m_log.Error("The server's reply is too long.");
    return Broken(kErrorServerRefused);
}

Reply PopChannel::ReadGreeting()
{
    if (!ReadLine(&m_status, kMaxStatusLine))
        return Reply::Broken;
    LogEvent("", m_status);
    m_unasked = true;
    return m_status.starts_with('+') ? Reply::Ok : Reply::Err;
}

bool PopChannel::PassOverUnasked()
{
    // Far more than any banner; a server that sends more is not waiting for commands.
    constexpr std::size_t kMaxUnasked = 64u << 10;
    m_unasked = false;
    std::size_t bytes = 0;
    std::string first;
    while (HasPending() || m_socket.Readable()) {
        if (!HasPending() && !ReceiveMore())
            return false;
        if (first.empty())
            first = m_pending.substr(m_start, m_pending.find_first_of("\r\n", m_start) - m_start);
        bytes += m_pending.size() - m_start;
        DropPending();
        if (bytes > kMaxUnasked) {
            m_log.Error(("The mail server " + LoggableText(m_serverName, m_secret) +
                         " sends without end before it is asked anything.")
                            .c_str());
            return Broken(kErrorServerRefused);
        }
    }
    if (bytes != 0)
        m_log.Warning(("The mail server " + LoggableText(m_serverName, m_secret) + " sent " + std::to_string(bytes) +
                       " bytes after its greeting before it was asked anything (\"" + LoggableText(first, m_secret) +
                       "\"): they are passed over.")
                          .c_str());
    return true;
}

Reply PopChannel::Command(std::string_view command)
{
    if (!Send(command))
        return m_inStep ? Reply::Err : Reply::Broken;
    return ReadReply();
}

bool PopChannel::Send(std::string_view command)
{
    if (!m_inStep)
        return false;
    if (command.find_first_of("\r\n") != std::string_view::npos) {
        m_error = ERROR_INVALID_PARAMETER;
        return false;
    }
    if (m_unasked && !PassOverUnasked())
        return false;
    std::string logged = StartsWithNoCase(command, "PASS") ? "PASS " + std::string(kMask) : std::string(command);
    LogEvent("Sending: ", logged);
    std::string line(command);
    line += "\r\n";
    if (m_socket.SendAll(line.data(), static_cast<int>(line.size())) != static_cast<int>(line.size()))
        return ConnectionFailed(static_cast<DWORD>(m_socket.LastError()), "sending " + Quoted(LoggableText(logged, m_secret)));
    m_awaiting.push_back(std::move(logged));
    return true;
}

Reply PopChannel::ReadReply()
{
    if (!m_inStep || m_awaiting.empty())
        return Reply::Broken;
    m_lastCommand = std::move(m_awaiting.front());
    m_awaiting.pop_front();
    if (!ReadLine(&m_status, kMaxStatusLine))
        return Reply::Broken;
    LogEvent("Received: ", m_status);
    return m_status.starts_with('+') ? Reply::Ok : Reply::Err;
}

bool PopChannel::ReadLines(std::size_t maxBytes, const std::function<bool(std::string_view)>& onLine)
{
    std::size_t total = 0;
    std::string line;
    for (;;) {
        if (!ReadLine(&line, maxBytes - total))
            return false;
        total += line.size() + 2;
        if (line == ".")
            return true;
        std::string_view text = line;
        if (text.starts_with('.'))
            text.remove_prefix(1);
        if (!onLine(text))
            return Broken(m_error ? m_error : kErrorServerRefused);
        if (total >= maxBytes) {
            m_log.Error("The server's reply is too long.");
            return Broken(kErrorServerRefused);
        }
    }
}

bool PopChannel::ReceiveMessage(qv::msg::RawMessageWriter& writer, std::size_t maxBytes, bool verbose)
{
    m_tooLarge = false;
    auto put = [&](std::string_view data, std::size_t* used) {
        if (!writer.Write(data, used)) {
            m_fileFailed = true;
            m_log.Error("Can't write to disk!");
            return Broken(GetLastError());
        }
        if (writer.Size() > maxBytes) {
            m_tooLarge = true; // the rest stays unread: the channel is out of step
            return Broken(kErrorMessageTooLarge);
        }
        return true;
    };
    if (HasPending()) {
        if (verbose)
            m_log.Verbose("There's extra data following the RETR response.");
        std::size_t used = 0;
        if (!put(std::string_view(m_pending).substr(m_start), &used))
            return false;
        m_start += used;
        m_scanned = m_start;
        if (m_start == m_pending.size())
            DropPending();
    }
    if (verbose)
        m_log.Verbose("Entering main reading loop");
    char* block = Block();
    while (!writer.Complete()) {
        int n = m_socket.Receive(block, kReceiveBlock);
        if (n <= 0) {
            return ConnectionFailed(n == 0 ? static_cast<DWORD>(WSAECONNRESET) : static_cast<DWORD>(m_socket.LastError()),
                                    "while it sent a message (" + Quoted(m_lastCommand) + ")");
        }
        std::size_t used = 0;
        if (!put(std::string_view(block, static_cast<std::size_t>(n)), &used))
            return false;
        // Bytes after the end line belong to whatever the server sends next.
        m_pending.assign(block + used, static_cast<std::size_t>(n) - used);
        m_start = 0;
        m_scanned = 0;
    }
    if (verbose)
        m_log.Verbose("Leaving main loop");
    return true;
}

} // namespace qv::pop
