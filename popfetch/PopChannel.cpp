#include "popfetch/PopChannel.h"

#include "mailstore/CNamedLogFile.h"
#include "platform/inet/InternetAttemptConnect.h"
#include "popfetch/PopUniqueIds.h"

#include <cstring>

namespace qv::pop {

namespace {

constexpr std::string_view kMask = "********";

bool IsLoopback(const sockaddr_in& address)
{
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

} // namespace

PopChannel::PopChannel(WinsockSocket& socket, CNamedLogFile& log)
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

bool PopChannel::Connect(const char* server, WORD port, DWORD timeoutMs)
{
    if (!m_socket.Create() || !m_socket.SetTimeout(timeoutMs))
        return Broken(static_cast<DWORD>(m_socket.LastError()));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = inet_addr(server);
    if (remote.sin_addr.s_addr == INADDR_NONE) {
        hostent* host = gethostbyname(server);
        if (!host || !host->h_addr_list || !host->h_addr_list[0])
            return Broken(WSAGetLastError() ? static_cast<DWORD>(WSAGetLastError()) : WSAHOST_NOT_FOUND);
        std::memcpy(&remote.sin_addr.s_addr, host->h_addr_list[0], sizeof remote.sin_addr.s_addr);
    }
    // A mail server on this machine is reachable without any network.
    if (!IsLoopback(remote) && InternetAttemptConnect(0) != ERROR_SUCCESS)
        return Broken(WSAENETDOWN);
    if (!m_socket.Connect(remote))
        return Broken(static_cast<DWORD>(m_socket.LastError()));
    m_pending.clear();
    m_scanned = 0;
    m_inStep = true;
    return true;
}

bool PopChannel::ReceiveMore()
{
    char block[kReceiveBlock];
    int n = m_socket.Receive(block, sizeof block);
    if (n < 0)
        return Broken(static_cast<DWORD>(m_socket.LastError()));
    if (n == 0) {
        m_log.Verbose("The server closed the connection.");
        return Broken(WSAECONNRESET);
    }
    m_pending.append(block, static_cast<std::size_t>(n));
    return true;
}

bool PopChannel::ReadLine(std::string* line, std::size_t maxLength)
{
    for (;;) {
        std::size_t lf = m_pending.find('\n', m_scanned);
        if (lf != std::string::npos) {
            std::size_t end = (lf > 0 && m_pending[lf - 1] == '\r') ? lf - 1 : lf;
            if (end > maxLength)
                break;
            line->assign(m_pending, 0, end);
            m_pending.erase(0, lf + 1);
            m_scanned = 0;
            return true;
        }
        m_scanned = m_pending.size();
        // The line break may still come; the CR before it does not count against the limit.
        if (m_pending.size() > maxLength + 1)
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
    return m_status.starts_with('+') ? Reply::Ok : Reply::Err;
}

Reply PopChannel::Command(std::string_view command)
{
    if (!m_inStep)
        return Reply::Broken;
    if (command.find_first_of("\r\n") != std::string_view::npos) {
        m_error = ERROR_INVALID_PARAMETER;
        return Reply::Err;
    }
    if (StartsWithNoCase(command, "PASS"))
        LogEvent("Sending: ", "PASS " + std::string(kMask));
    else
        LogEvent("Sending: ", command);
    std::string line(command);
    line += "\r\n";
    if (m_socket.SendAll(line.data(), static_cast<int>(line.size())) != static_cast<int>(line.size())) {
        Broken(static_cast<DWORD>(m_socket.LastError()));
        return Reply::Broken;
    }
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

bool PopChannel::ReceiveMessage(qv::msg::RawMessageWriter& writer)
{
    auto put = [&](std::string_view data, std::size_t* used) {
        if (writer.Write(data, used))
            return true;
        m_fileFailed = true;
        m_log.Error("Can't write to disk!");
        return Broken(GetLastError());
    };
    if (!m_pending.empty()) {
        m_log.Verbose("There's extra data following the RETR response.");
        std::size_t used = 0;
        if (!put(m_pending, &used))
            return false;
        m_pending.erase(0, used);
        m_scanned = 0;
    }
    m_log.Verbose("Entering main reading loop");
    char block[kReceiveBlock];
    while (!writer.Complete()) {
        int n = m_socket.Receive(block, sizeof block);
        if (n <= 0) {
            m_log.Error(n == 0 ? "The server closed the connection in the middle of a message." : "SOCKET_ERROR");
            return Broken(n == 0 ? static_cast<DWORD>(WSAECONNRESET) : static_cast<DWORD>(m_socket.LastError()));
        }
        std::size_t used = 0;
        if (!put(std::string_view(block, static_cast<std::size_t>(n)), &used))
            return false;
        // Bytes after the end line belong to whatever the server sends next.
        m_pending.assign(block + used, static_cast<std::size_t>(n) - used);
        m_scanned = 0;
    }
    m_log.Verbose("Leaving main loop");
    return true;
}

} // namespace qv::pop
