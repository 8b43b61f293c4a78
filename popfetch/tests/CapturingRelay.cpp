// The capturing relay. Plain POSIX sockets: this file does not see the Winsock layer.

#include "popfetch/tests/CapturingRelay.h"

#include "popfetch/tests/LoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

CapturingRelay::CapturingRelay(const std::string& address, unsigned short port, Tampering tampering)
    : m_address(address), m_serverPort(port), m_tampering(tampering)
{
    m_listener = ListenOnLoopback(&m_port, "the capturing relay");
    m_thread = std::thread([this] { Serve(); });
}

CapturingRelay::~CapturingRelay()
{
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);
    const int client = m_client.load();
    if (client >= 0)
        shutdown(client, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
}

std::string CapturingRelay::FromClient() const
{
    std::lock_guard lock(m_mutex);
    return m_fromClient;
}

std::string CapturingRelay::FromServer() const
{
    std::lock_guard lock(m_mutex);
    return m_fromServer;
}

void CapturingRelay::Serve()
{
    while (!m_stopping) {
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        m_client = client;
        if (!m_stopping)
            Pass(client);
        m_client = -1;
        close(client);
    }
}

// Before a log-on a client sends one command at a time, and a CAPA reply comes in one segment
// on loopback: the tampering looks at whole segments.
std::string CapturingRelay::Tamper(std::string bytes, bool fromClient, int client) const
{
    if (m_tampering == Tampering::RefuseCapa && fromClient && bytes == "CAPA\r\n") {
        const std::string refusal = "-ERR Unknown command.\r\n";
        SendAll(client, refusal.data(), refusal.size());
        return {};
    }
    if (m_tampering == Tampering::RemoveStls && !fromClient)
        for (std::size_t at = bytes.find("\r\nSTLS\r\n"); at != std::string::npos; at = bytes.find("\r\nSTLS\r\n"))
            bytes.erase(at, 6);
    return bytes;
}

// Passes bytes both ways until either side ends.
void CapturingRelay::Pass(int client)
{
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_serverPort);
    inet_pton(AF_INET, m_address.c_str(), &a.sin_addr);
    if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (server >= 0)
            close(server);
        return;
    }
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    for (bool open = true; open;) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2 && open; ++i) {
            if (fds[i].revents == 0)
                continue;
            const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                open = false;
                break;
            }
            {
                std::lock_guard lock(m_mutex);
                (i == 0 ? m_fromClient : m_fromServer).append(buffer, static_cast<std::size_t>(n));
            }
            const std::string passed = Tamper(std::string(buffer, static_cast<std::size_t>(n)), i == 0, client);
            open = passed.empty() || SendAll(fds[1 - i].fd, passed.data(), passed.size());
        }
    }
    close(server);
}

} // namespace qv::test
