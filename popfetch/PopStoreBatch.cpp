#include "popfetch/PopStoreBatch.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "mailstore/CNamedLogFile.h"
#include "popfetch/NewMessageFile.h"
#include "popfetch/TextFile.h"
#include "popfetch/UidJournal.h"

#include <unistd.h>

PopStoreBatch::PopStoreBatch(std::string folder)
    : m_folder(std::move(folder))
{
}

PopStoreBatch::~PopStoreBatch()
{
    Discard();
}

void PopStoreBatch::Add(Pending message)
{
    if (m_pending.empty())
        m_firstAdded = std::chrono::steady_clock::now();
    m_bytes += message.bytes;
    m_pending.push_back(std::move(message));
}

std::chrono::milliseconds PopStoreBatch::Age() const
{
    if (m_pending.empty())
        return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_firstAdded);
}

void PopStoreBatch::Discard()
{
    for (const Pending& message : m_pending)
        (void)unlink(message.path.c_str());
    m_pending.clear();
    m_bytes = 0;
}

DWORD PopStoreBatch::Fail(DWORD error, const std::vector<std::string>& finalPaths)
{
    for (const std::string& path : finalPaths)
        (void)unlink(path.c_str());
    Discard();
    return error;
}

DWORD PopStoreBatch::Flush(CDBConnection& db, UidJournal& journal, const std::string& store, const std::string& server,
                           const std::string& user, long userId, CNamedLogFile& log, std::vector<Pending>* stored)
{
    stored->clear();
    if (m_pending.empty())
        return ERROR_SUCCESS;
    std::vector<std::string> finalPaths;
    // The batch's files reach the disk together: one sync of their file system, not one wait
    // for the disk per message.
    if (!qv::msg::SyncFileSystem(m_folder))
        return Fail(GetLastError(), finalPaths);
    for (Pending& message : m_pending) {
        std::string path;
        if (!qv::msg::RenameToNewName(message.path, m_folder, &path))
            return Fail(GetLastError(), finalPaths);
        finalPaths.push_back(path);
        message.path = path; // the temporary name is gone
    }
    if (!qv::msg::SyncFolder(m_folder))
        return Fail(GetLastError(), finalPaths);

    std::vector<UidJournal::Entry> entries;
    for (const Pending& message : m_pending)
        if (!message.id.empty())
            entries.push_back({qv::files::NameOf(message.path), message.id, message.identity});
    if (DWORD rc = journal.Append(store, server, user, entries); rc != ERROR_SUCCESS) {
        log.Error("Cannot record the unique IDs of the stored messages (UidList.jnl).");
        return Fail(rc, finalPaths);
    }

    bool rows = db.DBBeginTransaction() != 0;
    for (std::size_t i = 0; rows && i < m_pending.size(); ++i) {
        CMsg row;
        rows = row.DBCreate(userId, eTypeFetched, m_pending[i].path.c_str(), 0, eStateNew, &db) != 0;
    }
    if (rows)
        rows = db.DBCommitTransaction() != 0;
    else if (db.IsInTransaction())
        db.DBRollbackTransaction();
    if (!rows) {
        log.Error("Cannot write to database");
        return Fail(ERROR_CANTWRITE, finalPaths);
    }
    for (const Pending& message : m_pending)
        log.Verbose(("Filename: " + message.path).c_str());
    stored->swap(m_pending);
    m_pending.clear();
    m_bytes = 0;
    return ERROR_SUCCESS;
}
