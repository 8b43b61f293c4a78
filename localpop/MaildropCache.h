#pragma once
// MaildropCache: the server's one copy of the messages that are ready for the user's mail
// program (the user's Message rows in state 4 whose files can be read), shared by every
// connection. A thread of its own, at the lowest priority, looks every 5 seconds:
//   - when the host's count of ready messages differs from what the cache holds (its messages
//     and those waiting on the deleted list), it reads the ready messages again. The first pass
//     reads them whatever the count says: the host may not have counted yet, and a count of
//     0 then agrees with an empty cache that has read nothing. Until the cache has read them
//     once, it has nothing to offer (WaitRead says so); after that first reading it asks the
//     host to count, so that the next passes compare with a count that is known;
//   - when nobody has used the cache for 30 seconds, it commits the deleted list: each message
//     that a QUIT deleted is set to state 5 (retired).
// Use is taking a snapshot (log-on) and a reload that adds or drops a message.
//
// Asked to read now (MaildropReadRequests, when the server gives one), the thread wakes at once
// and reads the ready messages whatever the count says, then answers the request.
//
// The deleted list is also kept in a file (DeletedJournal), written and synced before QUIT is
// answered: the first pass, before anything is offered, retires the messages that the file of
// an earlier run still holds for this mail store (a crash came before their commit), so a
// restart carries out what a QUIT was answered for. The messages of other stores stay in the
// file, with a Warning, until a start on their store; they are counted, not kept in memory. A
// file that cannot be read is kept as it is (this run only appends to it) and said.
//
// A message whose file is missing or empty is retired when it is read. A file that cannot be
// opened for another reason (it may be held or unreachable for a moment) is left out and tried
// again at the next reload. A message whose state change fails stays on the deleted list and is
// retired at a later commit; it is never offered again meanwhile.
//
// The ready messages are one MaildropList, which a change replaces and never alters: a log-on
// takes the list of that moment (no copy), and the messages are held once however many
// connections are logged on.
//
// Locking: the list, the deleted list, the journal and the times are guarded by one lock, which
// connections take only to take the list or to hand over their deletions, and the cache holds
// only for as long as it takes to put a new list in place. The work with the database and the
// files (reading the ready messages, probing and sizing new message files, retiring) runs under
// a second lock of its own, outside the first: a reload that reads many new files never keeps a
// mail program from logging on or from its QUIT.

#include "localpop/DeletedJournal.h"
#include "localpop/MaildropSource.h"
#include "platform/wintypes.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDBConnection;
struct IUtility;

namespace qv::popdepot {

class MaildropReadRequests;

class MaildropCache final : public MaildropSource {
public:
    using Clock = std::chrono::steady_clock;
    // How long the cache must be unused before deleted messages are retired.
    static constexpr std::chrono::seconds kIdleCommitDelay{30};
    // The cache thread's pause between two passes.
    static constexpr DWORD kPassIntervalMs = 5000;

    // Starts the cache thread (none when its stop event cannot be made: the cache then stays
    // empty). host may be null: the cache then never reads the database. requests, when given,
    // must outlive the cache: its thread answers them.
    explicit MaildropCache(IUtility* host, MaildropReadRequests* requests = nullptr);
    // Stops the thread, retires what is on the deleted list and frees the connection.
    ~MaildropCache() override;
    MaildropCache(const MaildropCache&) = delete;
    MaildropCache& operator=(const MaildropCache&) = delete;

    bool CheckLogon(const std::string& user, const std::string& password) override;
    // True once the ready messages have been read (and always when they never will be: no host,
    // no cache thread).
    bool WaitRead(std::chrono::milliseconds limit) override;
    std::shared_ptr<const MaildropList> TakeList() override;
    void CommitDeleted(std::span<const long> messageIds) override;

    // One pass of the cache thread: a reload when the cache is stale (or always, with
    // readAnyway), then a commit when it has been unused for kIdleCommitDelay. True when the
    // cache then holds the ready messages as the database has them (false without the host or
    // the database).
    bool Pass(bool readAnyway = false);
    // Reads the ready messages again (after retiring what the journal of an earlier run holds,
    // when that has not been done yet).
    void Reload();
    // Retires the deleted list and asks the host to count the ready messages again.
    void Commit();

    // Waits until the cache thread has made its first pass (at most limit); false when it has
    // not (or there is no thread).
    bool WaitFirstPass(std::chrono::milliseconds limit);

    std::size_t NodeCount() const;
    std::size_t DeletedCount() const;
    bool HasThread() const { return m_thread.joinable(); }

private:
    enum class NodeResult { Made, Retired, Unavailable };

    void ThreadMain();
    // Under m_work: the steps of Pass, Reload and Commit.
    bool IsStale() const;
    // Retires the messages that the journal of an earlier run holds for this store; those that
    // cannot be retired now join the deleted list, those of other stores stay in the journal.
    // False (tried again later) without the host or the database.
    bool Recover();
    // False when the messages could not be read (no host, no database).
    bool ReadReady();
    void RetireDeleted();
    bool Connect();
    NodeResult MakeNode(long messageId, long userId, MaildropEntry* node);
    // Under m_lock: makes the journal hold the deleted list again.
    void RewriteJournalLocked();

    IUtility* m_host;
    MaildropReadRequests* m_requests;    // null: the thread reads at its own pace only
    std::mutex m_work;                   // the database and file work, and everything it alone uses:
    std::unique_ptr<CDBConnection> m_connection;
    bool m_recovered = false;            // the journal of an earlier run has been carried out
    mutable std::mutex m_lock;           // everything below
    std::shared_ptr<const MaildropList> m_list;
    std::vector<MaildropEntry> m_deleted;
    DeletedJournal m_journal;            // m_deleted, as it stands after a crash
    std::string m_store;                 // the store m_deleted is of (StoreIdentity), once recovered
    bool m_journalRead = false;          // the journal of an earlier run was read (else never rewritten)
    bool m_read = false;                 // the ready messages have been read at least once
    Clock::time_point m_lastUse;
    bool m_firstPassDone = false;
    std::condition_variable m_firstPass; // also told when the messages have first been read
    HANDLE m_stopEvent = nullptr;
    std::thread m_thread;
};

} // namespace qv::popdepot
