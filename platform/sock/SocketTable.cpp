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
    std::unique_lock lock(m_mutex);
    m_entries[fd] = std::move(entry);
}

std::shared_ptr<SocketTable::Entry> SocketTable::Find(int fd)
{
    std::shared_lock lock(m_mutex);
    auto it = m_entries.find(fd);
    return it == m_entries.end() ? nullptr : it->second;
}

bool SocketTable::Contains(int fd)
{
    SocketFlags flags;
    return Read(fd, &flags);
}

bool SocketTable::Read(int fd, SocketFlags* flags)
{
    return Update(fd, [flags](const SocketFlags& current) { *flags = current; });
}

bool SocketTable::Remove(int fd)
{
    std::shared_ptr<Entry> entry = Find(fd);
    if (!entry)
        return false;
    {
        std::unique_lock lock(entry->lock);
        if (entry->flags.closing)
            return false;
        entry->flags.closing = true;
        if (entry->calls > 0) {
            lock.unlock();
            posix::Shutdown(fd, 2);
            lock.lock();
            entry->callsDone.wait_for(lock, kWakeLimit, [&] { return entry->calls == 0; });
        }
    }
    // Forget the socket before its descriptor is released: a socket made right after the
    // close may get the same number.
    std::unique_lock lock(m_mutex);
    m_entries.erase(fd);
    return true;
}

SocketTable::Call::Call(SocketTable& table, int fd)
{
    std::shared_ptr<Entry> entry = table.Find(fd);
    if (!entry)
        return;
    std::lock_guard lock(entry->lock);
    if (entry->flags.closing)
        return;
    ++entry->calls;
    m_entry = std::move(entry);
}

SocketTable::Call::~Call()
{
    if (!m_entry)
        return;
    std::lock_guard lock(m_entry->lock);
    if (--m_entry->calls == 0 && m_entry->flags.closing)
        m_entry->callsDone.notify_all();
}

SocketFlags SocketTable::Call::Flags() const
{
    std::lock_guard lock(m_entry->lock);
    return m_entry->flags;
}

bool SocketTable::Call::Cancelled() const
{
    SocketFlags f = Flags();
    return f.closing || f.shutReceive || f.shutSend;
}

} // namespace qv::sock
