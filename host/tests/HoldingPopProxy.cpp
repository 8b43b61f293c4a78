#include "HoldingPopProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace mainroad {

namespace {

constexpr int kPollMs = 50; // how soon a relay thread sees a release or the stop
constexpr std::size_t kBufferSize = 4096;

sockaddr_in Address(const std::string& ip)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(110);
    inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    return address;
}

bool SendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

HoldingPopProxy::HoldingPopProxy(std::string serverAddress) : m_server(std::move(serverAddress)) {}

HoldingPopProxy::~HoldingPopProxy()
{
    m_stop = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread& relay : m_relays)
        relay.join();
    if (m_listener >= 0)
        close(m_listener);
}

bool HoldingPopProxy::Start(std::string* why)
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Address(kAddress);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 4) != 0) {
        *why = std::string("cannot listen on ") + kAddress + ":110 (needs root)";
        return false;
    }
    m_acceptor = std::thread([this] { Accept(); });
    return true;
}

void HoldingPopProxy::HoldRetrAfter(std::size_t bytes)
{
    std::lock_guard lock(m_lock);
    m_holdAfter = bytes;
}

bool HoldingPopProxy::WaitHeld(std::chrono::seconds timeout)
{
    std::unique_lock lock(m_lock);
    return m_heldChanged.wait_for(lock, timeout, [this] { return m_held; });
}

void HoldingPopProxy::Release()
{
    std::lock_guard lock(m_lock);
    m_holdAfter = 0;
    m_held = false;
}

std::size_t HoldingPopProxy::Allowance(bool inRetr, std::size_t sent)
{
    std::lock_guard lock(m_lock);
    if (!inRetr || m_holdAfter == 0)
        return kBufferSize;
    if (sent < m_holdAfter)
        return std::min(kBufferSize, m_holdAfter - sent);
    if (!m_held) {
        m_held = true;
        m_heldChanged.notify_all();
    }
    return 0;
}

void HoldingPopProxy::Accept()
{
    while (!m_stop) {
        pollfd wait{m_listener, POLLIN, 0};
        if (poll(&wait, 1, kPollMs) <= 0)
            continue;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            m_relays.emplace_back([this, client] { Relay(client); });
    }
}

// One connection: the client's commands pass at once; the server's replies pass as Allowance
// lets them. The connection ends when either side closes it (or the proxy stops), and the other
// side is then closed too.
void HoldingPopProxy::Relay(int client)
{
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Address(m_server);
    bool open = connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    std::string command;  // the client's line so far
    bool inRetr = false;  // the last command was RETR
    std::size_t sent = 0; // bytes of the server's reply to it passed so far
    char buffer[kBufferSize];
    while (open && !m_stop) {
        const std::size_t allowance = Allowance(inRetr, sent);
        pollfd fds[2] = {{client, POLLIN, 0}, {server, static_cast<short>(allowance ? POLLIN : 0), 0}};
        if (poll(fds, 2, kPollMs) <= 0)
            continue;
        if (fds[0].revents) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            open = n > 0 && SendAll(server, buffer, static_cast<std::size_t>(n));
            for (ssize_t i = 0; i < n; ++i) {
                command += buffer[i];
                if (buffer[i] == '\n') {
                    inRetr = strncasecmp(command.c_str(), "RETR ", 5) == 0;
                    sent = 0;
                    command.clear();
                }
            }
        }
        if (open && fds[1].revents) {
            const ssize_t n = recv(server, buffer, allowance, 0);
            std::string reply(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
            for (std::size_t at = reply.find("\r\nSTLS\r\n"); m_removeStls && at != std::string::npos;
                 at = reply.find("\r\nSTLS\r\n"))
                reply.erase(at, 6);
            open = n > 0 && SendAll(client, reply.data(), reply.size());
            sent += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }
    close(server);
    close(client);
}

} // namespace mainroad
