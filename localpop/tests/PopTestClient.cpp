#include "localpop/tests/PopTestClient.h"

namespace qv::test {

PopTestClient::PopTestClient(unsigned port)
{
    m_socket.SetTimeout(10000);
    m_connected = m_socket.Create() && m_socket.ConnectTo("127.0.0.1", static_cast<WORD>(port));
    if (m_connected)
        m_greeting = ReadUntil("\r\n");
}

std::string PopTestClient::ReadUntil(const std::string& ending)
{
    char buffer[4096];
    std::size_t end;
    while ((end = m_pending.find(ending)) == std::string::npos) {
        int n = m_socket.Receive(buffer, sizeof buffer);
        if (n <= 0) {
            std::string rest;
            rest.swap(m_pending);
            return rest;
        }
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
    std::string text = m_pending.substr(0, end + ending.size());
    m_pending.erase(0, end + ending.size());
    return text;
}

std::string PopTestClient::Command(const std::string& line, bool multiLine)
{
    if (!Send(line))
        return "<send failed>";
    std::string reply = ReadUntil("\r\n");
    if (multiLine && reply.starts_with("+OK")) {
        for (std::string next; next != ".\r\n";) {
            next = ReadUntil("\r\n");
            if (next.empty())
                break;
            reply += next;
        }
    }
    return reply;
}

bool PopTestClient::Send(const std::string& line)
{
    std::string wire = line + "\r\n";
    return m_socket.SendAll(wire.data(), static_cast<int>(wire.size())) == static_cast<int>(wire.size());
}

std::string PopTestClient::ReplyWithin(DWORD ms)
{
    m_socket.SetTimeout(ms);
    std::string reply = ReadUntil("\r\n");
    m_socket.SetTimeout(10000);
    return reply.ends_with("\r\n") ? reply : std::string();
}

bool PopTestClient::LogOn(const std::string& user, const std::string& password)
{
    return Command("USER " + user).starts_with("+OK") && Command("PASS " + password).starts_with("+OK");
}

std::string PopTestClient::ReadToEnd()
{
    std::string text;
    text.swap(m_pending);
    char buffer[4096];
    for (;;) {
        int n = m_socket.Receive(buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool PopTestClient::ServerCloses()
{
    m_pending.clear();
    char buffer[4096];
    for (;;) {
        int n = m_socket.Receive(buffer, sizeof buffer);
        if (n <= 0)
            return n == 0;
    }
}

long long PopTestClient::ReadMultiLineOctets()
{
    long long octets = 0;
    for (;;) {
        std::string line = ReadUntil("\r\n");
        if (line.empty() || !line.ends_with("\r\n"))
            return -1;
        if (line == ".\r\n")
            return octets;
        octets += static_cast<long long>(line.size()) - (line.starts_with("..") ? 1 : 0);
    }
}

} // namespace qv::test
