#include "platform/sock/SocketTable.h"

#include "platform/sock/PosixSocket.h"

#include <chrono>

namespace qv::sock {

namespace {
// How long closesocket() waits for woken calls to leave. A shutdown wakes every call that
// waits on a TCP socket at once; the limit only keeps a close from hanging should one not wake.
constexpr auto kWakeLimit = std::chrono::seconds(5);
} // namespace

SocketTable& SocketTable::Instance()
{
    static SocketTable table;
    return table;
}

void SocketTable::Add(int fd, bool nonBlocking)
{
    auto entry = std::make_shared<Entry>();
    entry->flags.nonBlocking = nonBlocking;
    std::lock_guard lock(m_mutex);
    m_entries[fd] = std::move(entry);
}

bool SocketTable::Contains(int fd)
{
    SocketFlags flags;
    return Read(fd, &flags);
}

bool SocketTable::Read(int fd, SocketFlags* flags)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(fd);
    if (it == m_entries.end() || it->second->flags.closing)
        return false;
    *flags = it->second->flags;
    return true;
}

bool SocketTable::Remove(int fd)
{
    std::unique_lock lock(m_mutex);
    auto it = m_entries.find(fd);
    if (it == m_entries.end() || it->second->flags.closing)
        return false;
    std::shared_ptr<Entry> entry = it->second;
    entry->flags.closing = true;
    if (entry->calls > 0) {
        lock.unlock();
        posix::Shutdown(fd, 2);
        lock.lock();
        m_callsDone.wait_for(lock, kWakeLimit, [&] { return entry->calls == 0; });
    }
    // Forget the socket before its descriptor is released: a socket made right after the
    // close may get the same number.
    m_entries.erase(fd);
    return true;
}

SocketTable::Call::Call(SocketTable& table, int fd) : m_table(table)
{
    std::lock_guard lock(table.m_mutex);
    auto it = table.m_entries.find(fd);
    if (it == table.m_entries.end() || it->second->flags.closing)
        return;
    m_entry = it->second;
    ++m_entry->calls;
}

SocketTable::Call::~Call()
{
    if (!m_entry)
        return;
    std::lock_guard lock(m_table.m_mutex);
    --m_entry->calls;
    m_table.m_callsDone.notify_all();
}

SocketFlags SocketTable::Call::Flags() const
{
    std::lock_guard lock(m_table.m_mutex);
    return m_entry->flags;
}

bool SocketTable::Call::Cancelled() const
{
    SocketFlags f = Flags();
    return f.closing || f.shutReceive || f.shutSend;
}

} // namespace qv::sock
