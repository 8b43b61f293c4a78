#include "localpop/MaildropCache.h"

#include "interfaces/IUtility.h"
#include "localpop/AccountLogon.h"
#include "localpop/PopProxyLog.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "mailstore/CNamedLogFile.h"
#include "mailstore/StoreIdentity.h"
#include "platform/sync/Sync.h"

#include <algorithm>
#include <exception>

namespace qv::popdepot {

MaildropCache::MaildropCache(IUtility* host)
    : m_host(host), m_lastUse(Clock::now())
{
    m_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (m_stopEvent)
        m_thread = std::thread([this] { ThreadMain(); });
}

MaildropCache::~MaildropCache()
{
    if (m_thread.joinable()) {
        SetEvent(m_stopEvent);
        m_thread.join();
    }
    {
        std::lock_guard lock(m_lock);
        m_nodes.clear();
        CommitLocked();
        m_connection.reset();
    }
    if (m_stopEvent)
        CloseHandle(m_stopEvent);
}

void MaildropCache::ThreadMain()
{
    SetCurrentThreadPriority(THREAD_PRIORITY_LOWEST);
    do {
        try {
            Pass();
        } catch (const std::exception&) {
            // Out of memory in the middle of a reload: start again empty at the next pass.
            std::lock_guard lock(m_lock);
            m_nodes.clear();
            m_sizeSum = 0;
        }
        {
            std::lock_guard lock(m_lock);
            m_firstPassDone = true;
        }
        m_firstPass.notify_all();
    } while (WaitForSingleObject(m_stopEvent, kPassIntervalMs) == WAIT_TIMEOUT);
}

void MaildropCache::Pass()
{
    std::lock_guard lock(m_lock);
    // First of all (once): what an earlier run's QUITs deleted is never offered again.
    if (RecoverLocked() && (!m_read || IsStaleLocked()))
        ReloadLocked();
    // Not only when the cache was fresh: a file that stays unreadable keeps the cache stale,
    // and the messages deleted meanwhile must still be retired.
    if (Clock::now() - m_lastUse > kIdleCommitDelay) {
        CommitLocked();
        m_lastUse = Clock::now();
    }
}

bool MaildropCache::IsStaleLocked() const
{
    if (!m_host)
        return false;
    return m_host->GetUnreadCount() != static_cast<long>(m_nodes.size() + m_deleted.size());
}

void MaildropCache::Reload()
{
    std::lock_guard lock(m_lock);
    ReloadLocked();
}

void MaildropCache::Commit()
{
    std::lock_guard lock(m_lock);
    CommitLocked();
}

bool MaildropCache::ConnectLocked()
{
    if (!m_connection)
        m_connection = std::make_unique<CDBConnection>();
    if (!m_connection->IsConnected()) {
        m_connection.reset(); // tried again at the next need
        return false;
    }
    return true;
}

void MaildropCache::CommitLocked()
{
    if (!m_deleted.empty() && ConnectLocked()) {
        const std::size_t before = m_deleted.size();
        std::erase_if(m_deleted, [this](const MaildropEntry& node) {
            CMsg message(node.messageId, node.userId);
            return message.DBUpdateState(eStateRetired, m_connection.get()) != 0;
        });
        if (m_deleted.size() != before)
            RewriteJournalLocked();
    }
    if (m_host)
        m_host->CountUnread();
}

void MaildropCache::RewriteJournalLocked()
{
    // A journal left too long only retires its messages again at the next start, which finds
    // them retired already. The messages of other stores stay in it.
    std::vector<DeletedJournal::StoreMessages> stores{{m_store, m_deleted}};
    stores.insert(stores.end(), m_otherStores.begin(), m_otherStores.end());
    if (DWORD rc = m_journal.Replace(stores); rc != ERROR_SUCCESS)
        PopProxyLog().Warning(("Cannot rewrite " + m_journal.Path() + ". Error " + std::to_string(rc)).c_str());
}

bool MaildropCache::RecoverLocked()
{
    if (m_recovered)
        return true;
    if (!m_host || !ConnectLocked())
        return false; // without a host the cache never reads the database
    m_recovered = true;
    m_store = StoreIdentity(*m_connection);
    std::vector<DeletedJournal::StoreMessages> stores;
    if (DWORD rc = m_journal.Read(&stores); rc != ERROR_SUCCESS) {
        PopProxyLog().Error(("Cannot read " + m_journal.Path() + ". Error " + std::to_string(rc)).c_str());
        return true;
    }
    if (stores.empty())
        return true;
    // Only the store that wrote them holds these messages under these row IDs; in another one
    // they name other messages, which must not be retired.
    std::vector<MaildropEntry> journal;
    for (DeletedJournal::StoreMessages& store : stores) {
        if (!m_store.empty() && store.store == m_store)
            journal = std::move(store.messages);
        else
            m_otherStores.push_back(std::move(store));
    }
    for (const DeletedJournal::StoreMessages& store : m_otherStores)
        PopProxyLog().Warning(
            (store.store.empty()
                 ? "Kept " + std::to_string(store.messages.size()) + " messages deleted at QUIT in " + m_journal.Path() +
                       " that name no mail store: nothing shows which store holds them, so no start retires them "
                       "(the mail program may get them again)"
                 : "Kept " + std::to_string(store.messages.size()) + " messages deleted at QUIT in " + m_journal.Path() +
                       " until a start on the mail store that holds them: " + store.store)
                .c_str());
    std::size_t retired = 0;
    for (MaildropEntry& node : journal) {
        CMsg message(node.messageId, node.userId);
        // Retired already (its commit came before the crash) or no longer there: done.
        if (message.DBGetState(m_connection.get()) != eStateProcessed)
            continue;
        if (message.DBUpdateState(eStateRetired, m_connection.get()) != 0)
            ++retired;
        else
            m_deleted.push_back(std::move(node)); // never offered; retired at a later commit
    }
    RewriteJournalLocked();
    if (!journal.empty())
        PopProxyLog().Event(("Retired " + std::to_string(retired) + " messages deleted before the last stop").c_str());
    if (retired > 0)
        m_host->CountUnread();
    return true;
}

bool MaildropCache::CheckLogon(const std::string& user, const std::string& password)
{
    return CheckAccountLogon(user, password);
}

std::vector<MaildropEntry> MaildropCache::TakeEntries()
{
    std::lock_guard lock(m_lock);
    m_lastUse = Clock::now();
    return m_nodes;
}

void MaildropCache::CommitDeleted(std::span<const long> messageIds)
{
    std::lock_guard lock(m_lock);
    const std::size_t before = m_deleted.size();
    for (long id : messageIds)
        RemoveById(id, true);
    // Before QUIT is answered. Without the journal they are still retired, unless a crash
    // comes first: then they are offered again, fetched twice rather than lost.
    const std::span<const MaildropEntry> added(m_deleted.begin() + static_cast<std::ptrdiff_t>(before), m_deleted.end());
    if (DWORD rc = m_journal.Append(m_store, added); rc != ERROR_SUCCESS)
        PopProxyLog().Error(("Cannot record the deleted messages in " + m_journal.Path() + ". Error " +
                             std::to_string(rc))
                                .c_str());
}

void MaildropCache::RemoveById(long messageId, bool toDeleted)
{
    auto node = std::find_if(m_nodes.begin(), m_nodes.end(),
                             [messageId](const MaildropEntry& entry) { return entry.messageId == messageId; });
    if (node == m_nodes.end())
        return;
    m_sizeSum -= node->size;
    if (toDeleted)
        m_deleted.push_back(std::move(*node));
    m_nodes.erase(node);
}

bool MaildropCache::WaitRead(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    if (!m_host || !m_thread.joinable())
        return true;
    return m_firstPass.wait_for(lock, limit, [this] { return m_read; });
}

bool MaildropCache::WaitFirstPass(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    return m_thread.joinable() && m_firstPass.wait_for(lock, limit, [this] { return m_firstPassDone; });
}

std::size_t MaildropCache::NodeCount() const
{
    std::lock_guard lock(m_lock);
    return m_nodes.size();
}

std::size_t MaildropCache::DeletedCount() const
{
    std::lock_guard lock(m_lock);
    return m_deleted.size();
}

} // namespace qv::popdepot
