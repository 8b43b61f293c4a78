#include "localpop/MaildropCache.h"

#include "interfaces/IUtility.h"
#include "localpop/AccountLogon.h"
#include "localpop/MaildropReadRequests.h"
#include "localpop/PopProxyLog.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "mailstore/StoreIdentity.h"
#include "platform/sync/Sync.h"

#include <algorithm>
#include <exception>

namespace qv::popdepot {

namespace {

// Messages retired in one transaction: one wait for the disk for this many, not one each (a
// mail program that deleted 50,000 messages waited minutes for their commit).
constexpr std::size_t kRetireBatch = 512;

bool Retire(CDBConnection* connection, const MaildropEntry& node)
{
    CMsg message(node.messageId, node.userId);
    return message.DBUpdateState(eStateRetired, connection) != 0;
}

// Sets the deleted messages to state 5, a batch per transaction. A batch in which one change
// fails is undone and retired message by message (where one failed statement spoils the rest of
// its transaction, a commit would undo what seemed done). The IDs of those retired.
std::vector<long> RetireAll(CDBConnection* connection, const std::vector<MaildropEntry>& deleted)
{
    std::vector<long> retired;
    for (std::size_t from = 0; from < deleted.size(); from += kRetireBatch) {
        const std::size_t to = std::min(deleted.size(), from + kRetireBatch);
        if (connection->DBBeginTransaction()) {
            bool all = true;
            for (std::size_t i = from; all && i < to; ++i)
                all = Retire(connection, deleted[i]);
            if (all && connection->DBCommitTransaction()) {
                for (std::size_t i = from; i < to; ++i)
                    retired.push_back(deleted[i].messageId);
                continue;
            }
            if (connection->IsInTransaction())
                connection->DBRollbackTransaction();
        }
        for (std::size_t i = from; i < to; ++i)
            if (Retire(connection, deleted[i]))
                retired.push_back(deleted[i].messageId);
    }
    return retired;
}

} // namespace

MaildropCache::MaildropCache(IUtility* host, MaildropReadRequests* requests)
    : m_host(host), m_requests(requests), m_list(std::make_shared<MaildropList>()), m_lastUse(Clock::now())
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
        std::lock_guard work(m_work);
        {
            std::lock_guard lock(m_lock);
            m_list = std::make_shared<MaildropList>();
        }
        RetireDeleted();
        m_connection.reset();
    }
    if (m_stopEvent)
        CloseHandle(m_stopEvent);
}

void MaildropCache::ThreadMain()
{
    SetCurrentThreadPriority(THREAD_PRIORITY_LOWEST);
    const HANDLE wake = m_requests ? m_requests->WakeEvent() : nullptr;
    const HANDLE events[] = {m_stopEvent, wake};
    const DWORD waitFor = wake ? 2 : 1;
    std::uint64_t answered = 0;
    DWORD woken = WAIT_TIMEOUT;
    do {
        // A request made after this point is answered by the next pass, which its wake starts.
        const std::uint64_t asked = m_requests ? m_requests->Latest() : 0;
        bool current = false;
        try {
            current = Pass(asked > answered);
        } catch (const std::exception&) {
            // Out of memory in the middle of a reload: start again empty at the next pass.
            std::lock_guard lock(m_lock);
            m_list = std::make_shared<MaildropList>();
        }
        if (current && asked > answered) {
            answered = asked;
            m_requests->Answer(asked);
        }
        {
            std::lock_guard lock(m_lock);
            m_firstPassDone = true;
        }
        m_firstPass.notify_all();
        woken = WaitForMultipleObjects(waitFor, events, FALSE, kPassIntervalMs);
    } while (woken == WAIT_TIMEOUT || woken == WAIT_OBJECT_0 + 1);
}

bool MaildropCache::Pass(bool readAnyway)
{
    std::lock_guard work(m_work);
    bool read = false;
    {
        std::lock_guard lock(m_lock);
        read = m_read;
    }
    // First of all (once): what an earlier run's QUITs deleted is never offered again.
    const bool recovered = Recover();
    bool current = recovered;
    if (recovered && (!read || readAnyway || IsStale()))
        current = ReadReady();
    // Not only when the cache was fresh: a file that stays unreadable keeps the cache stale,
    // and the messages deleted meanwhile must still be retired.
    bool idle = false;
    {
        std::lock_guard lock(m_lock);
        idle = Clock::now() - m_lastUse > kIdleCommitDelay;
    }
    if (idle) {
        RetireDeleted();
        std::lock_guard lock(m_lock);
        m_lastUse = Clock::now();
    }
    return current;
}

bool MaildropCache::IsStale() const
{
    if (!m_host)
        return false;
    const long unread = m_host->GetUnreadCount();
    std::lock_guard lock(m_lock);
    return unread != static_cast<long>(m_list->Count() + m_deleted.size());
}

void MaildropCache::Reload()
{
    std::lock_guard work(m_work);
    (void)ReadReady();
}

void MaildropCache::Commit()
{
    std::lock_guard work(m_work);
    RetireDeleted();
}

bool MaildropCache::Connect()
{
    if (!m_connection)
        m_connection = std::make_unique<CDBConnection>();
    if (!m_connection->IsConnected()) {
        m_connection.reset(); // tried again at the next need
        return false;
    }
    return true;
}

void MaildropCache::RetireDeleted()
{
    bool retiredAny = false;
    {
        std::vector<MaildropEntry> deleted;
        {
            std::lock_guard lock(m_lock);
            deleted = m_deleted;
        }
        if (!deleted.empty() && Connect()) {
            std::vector<long> retired = RetireAll(m_connection.get(), deleted);
            if (!retired.empty()) {
                retiredAny = true;
                std::sort(retired.begin(), retired.end());
                std::lock_guard lock(m_lock);
                std::erase_if(m_deleted, [&retired](const MaildropEntry& node) {
                    return std::binary_search(retired.begin(), retired.end(), node.messageId);
                });
                m_deleted.shrink_to_fit();
                RewriteJournalLocked();
            }
        }
    }
    if (retiredAny) {
        // The messages a mail program took and deleted, and the lists that offered them, are
        // freed by now: the heap gives their memory back instead of keeping the largest maildrop.
        ReleaseFreeHeapMemory();
    }
    if (m_host)
        m_host->CountUnread();
}

void MaildropCache::RewriteJournalLocked()
{
    // A journal left too long only retires its messages again at the next start, which finds
    // them retired already. The messages of other stores stay in it. A journal that could not be
    // read at the start is never rewritten: what it holds waits for a start that reads it.
    if (!m_journalRead)
        return;
    if (DWORD rc = m_journal.Replace(m_store, m_deleted); rc != ERROR_SUCCESS)
        PopProxyLog().Warning("Cannot rewrite " + m_journal.Path() + ". Error " + std::to_string(rc));
}

namespace {

// The Warning for the messages a journal keeps for another store (at most a log line's 170
// characters before the store's name, which goes last).
std::string KeptWarning(const qv::files::OtherLines& other)
{
    const std::string kept = "Kept " + std::to_string(other.lines) + " messages deleted at QUIT in " +
                             DeletedJournal::kFileName;
    constexpr const char* kLetGo = " (to let them go: README, \"Changing the mail store\")";
    if (other.store.empty())
        return kept + " that name no mail store: no start retires them" + kLetGo;
    return kept + " until a start on their mail store" + kLetGo + ": " + other.store;
}

} // namespace

bool MaildropCache::Recover()
{
    if (m_recovered)
        return true;
    if (!m_host || !Connect())
        return false; // without a host the cache never reads the database
    m_recovered = true;
    const std::string store = StoreIdentity(*m_connection);
    std::vector<MaildropEntry> journal;
    {
        std::lock_guard lock(m_lock);
        m_store = store;
        // Only the store that wrote them holds these messages under these row IDs; in another
        // one they name other messages, which must not be retired. A store that cannot be told
        // retires none.
        std::vector<qv::files::OtherLines> others;
        if (DWORD rc = m_journal.Read(m_store, &journal, &others); rc != ERROR_SUCCESS) {
            PopProxyLog().Error("Cannot read " + m_journal.Path() + " (error " + std::to_string(rc) +
                                "): it is kept as it is, and what it holds waits for a start that can read it");
            return true;
        }
        m_journalRead = true;
        if (m_store.empty() && !journal.empty()) {
            others.insert(others.begin(), {m_store, true, journal.size()});
            journal.clear();
        }
        for (const qv::files::OtherLines& other : others)
            PopProxyLog().Warning(KeptWarning(other));
    }
    if (journal.empty())
        return true;
    std::size_t retired = 0;
    std::vector<MaildropEntry> kept;
    for (MaildropEntry& node : journal) {
        CMsg message(node.messageId, node.userId);
        // Retired already (its commit came before the crash) or no longer there: done.
        if (message.DBGetState(m_connection.get()) != eStateProcessed)
            continue;
        if (message.DBUpdateState(eStateRetired, m_connection.get()) != 0)
            ++retired;
        else
            kept.push_back(std::move(node)); // never offered; retired at a later commit
    }
    {
        std::lock_guard lock(m_lock);
        m_deleted.insert(m_deleted.end(), kept.begin(), kept.end());
        RewriteJournalLocked();
    }
    PopProxyLog().Verbose("Retired " + std::to_string(retired) + " messages deleted before the last stop");
    if (retired > 0)
        m_host->CountUnread();
    return true;
}

bool MaildropCache::CheckLogon(const std::string& user, const std::string& password)
{
    return CheckAccountLogon(user, password);
}

std::shared_ptr<const MaildropList> MaildropCache::TakeList()
{
    std::lock_guard lock(m_lock);
    m_lastUse = Clock::now();
    return m_list;
}

void MaildropCache::CommitDeleted(std::span<const long> messageIds)
{
    std::lock_guard lock(m_lock);
    std::vector<long> ids(messageIds.begin(), messageIds.end());
    std::sort(ids.begin(), ids.end());
    const MaildropList& list = *m_list;
    const std::size_t before = m_deleted.size();
    MaildropList::Builder kept(list.UserId());
    kept.Reserve(list.Count());
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (std::binary_search(ids.begin(), ids.end(), list.MessageId(i)))
            m_deleted.push_back(list.Entry(i));
        else
            kept.Add(list, i);
    }
    if (m_deleted.size() == before)
        return; // none of them is offered any more
    m_list = std::make_shared<const MaildropList>(kept.Take());
    // Before QUIT is answered. Without the journal they are still retired, unless a crash
    // comes first: then they are offered again, fetched twice rather than lost.
    const std::span<const MaildropEntry> added(m_deleted.begin() + static_cast<std::ptrdiff_t>(before), m_deleted.end());
    if (DWORD rc = m_journal.Append(m_store, added); rc != ERROR_SUCCESS)
        PopProxyLog().Error("Cannot record the deleted messages in " + m_journal.Path() + ". Error " +
                            std::to_string(rc));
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
    return m_list->Count();
}

std::size_t MaildropCache::DeletedCount() const
{
    std::lock_guard lock(m_lock);
    return m_deleted.size();
}

} // namespace qv::popdepot
