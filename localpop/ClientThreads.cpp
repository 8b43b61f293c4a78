#include "localpop/ClientThreads.h"

#include <algorithm>
#include <system_error>

namespace qv::popdepot {

bool ClientThreads::Start(SOCKET handle, std::int64_t peer, std::chrono::milliseconds idleTimeout, const Body& body)
{
    auto client = std::make_unique<Client>();
    client->socket = std::make_unique<PopClientSocket>(idleTimeout);
    if (!client->socket->Attach(handle, peer)) {
        closesocket(handle);
        return false;
    }
    Client* running = client.get();
    std::lock_guard lock(m_lock);
    try {
        running->thread = std::thread([running, body] {
            body(*running->socket);
            running->done.store(true);
        });
    } catch (const std::system_error&) {
        return false; // the socket closes with the entry
    }
    m_clients.push_back(std::move(client));
    return true;
}

void ClientThreads::Reap()
{
    std::list<std::unique_ptr<Client>> ended;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            auto next = std::next(it);
            if ((*it)->done.load())
                ended.splice(ended.end(), m_clients, it);
            it = next;
        }
    }
    for (auto& client : ended)
        client->thread.join();
}

void ClientThreads::CancelAll()
{
    std::lock_guard lock(m_lock);
    for (auto& client : m_clients)
        client->socket->Cancel();
}

void ClientThreads::JoinAll()
{
    for (;;) {
        Client* first = nullptr;
        {
            std::lock_guard lock(m_lock);
            if (m_clients.empty())
                return;
            first = m_clients.front().get();
        }
        // Joined outside the lock, so that CancelAll still reaches the entries.
        first->thread.join();
        std::lock_guard lock(m_lock);
        m_clients.pop_front();
    }
}

ClientThreads::Census ClientThreads::TakeCensus() const
{
    Census census;
    std::lock_guard lock(m_lock);
    for (const auto& client : m_clients) {
        if (client->done.load() || client->closed)
            continue;
        ++(client->socket->LoggedOn() ? census.loggedOn : census.notLoggedOn);
    }
    return census;
}

bool ClientThreads::CloseLongestIdle(std::int64_t newcomer, std::chrono::milliseconds minIdle)
{
    std::lock_guard lock(m_lock);
    auto waiting = [](const Client& client) {
        return !client.done.load() && !client.closed && !client.socket->LoggedOn();
    };
    std::map<std::int64_t, std::size_t> places;
    for (const auto& client : m_clients) {
        if (waiting(*client))
            ++places[client->socket->Peer()];
    }
    std::size_t most = 0;
    for (const auto& [peer, held] : places)
        most = std::max(most, held);
    const auto idleBefore =
        PopClientSocket::Clock::now() - (places[newcomer] < most ? std::chrono::milliseconds(0) : minIdle);
    Client* chosen = nullptr;
    for (const auto& client : m_clients) {
        const PopClientSocket& socket = *client->socket;
        if (!waiting(*client) || places[socket.Peer()] != most || !socket.IsIdle() || socket.IdleSince() > idleBefore)
            continue;
        if (!chosen || socket.IdleSince() < chosen->socket->IdleSince())
            chosen = client.get();
    }
    if (!chosen)
        return false;
    chosen->closed = true;
    chosen->socket->Cancel();
    return true;
}

} // namespace qv::popdepot
