#include "parser/ParsedBatch.h"

#include "mailstore/CMsg.h"
#include "mailstore/Transaction_private.h"
#include "parser/ParserLog.h"
#include "popfetch/NewMessageFile.h"

#include <filesystem>
#include <set>
#include <system_error>

#include <unistd.h>

namespace {

constexpr std::size_t kMaxMessages = 256;
constexpr std::chrono::seconds kMaxWait{2};

// Each file, then each folder that holds one.
bool SyncFiles(const std::vector<std::string>& files)
{
    std::set<std::string> folders;
    for (const std::string& path : files) {
        if (!qv::msg::SyncFile(path))
            return false;
        folders.insert(std::filesystem::path(path).parent_path().string());
    }
    for (const std::string& folder : folders)
        if (!qv::msg::SyncFolder(folder))
            return false;
    return true;
}

void LogFailure(const char* what, std::size_t messages)
{
    const std::string text = std::string(what) + "; their messages (" + std::to_string(messages) +
                             ") wait for the next transaction.";
    ParserLog(kLogError, text.c_str());
}

} // namespace

ParsedBatch::~ParsedBatch()
{
    (void)Finish();
}

void ParsedBatch::Add(long msgID, const std::vector<std::string>& bodyFiles)
{
    if (m_groupOpen) {
        m_grouped.messages.push_back(msgID);
        m_grouped.files.insert(m_grouped.files.end(), bodyFiles.begin(), bodyFiles.end());
        return;
    }
    Gather(Group{{msgID}, bodyFiles});
}

void ParsedBatch::Gather(Group&& group)
{
    if (group.messages.empty())
        return;
    if (m_gathering.messages.empty())
        m_first = std::chrono::steady_clock::now();
    m_gathering.messages.insert(m_gathering.messages.end(), group.messages.begin(), group.messages.end());
    m_gathering.files.insert(m_gathering.files.end(), group.files.begin(), group.files.end());
}

bool ParsedBatch::OpenGroup()
{
    if (m_groupOpen || !m_connection->DBBeginTransaction(DBIsolation::Snapshot))
        return false;
    m_groupOpen = true;
    return true;
}

bool ParsedBatch::CloseGroup()
{
    if (!m_groupOpen)
        return false;
    m_groupOpen = false;
    Group group = std::move(m_grouped);
    m_grouped = Group();
    // A failed commit is rolled back (CDBConnection); the transaction may also have been lost
    // already, when the store failed under it.
    if (m_connection->IsInTransaction() && m_connection->DBCommitTransaction()) {
        Gather(std::move(group));
        return true;
    }
    if (m_connection->IsInTransaction())
        m_connection->DBRollbackTransaction();
    for (const std::string& path : group.files)
        unlink(path.c_str());
    if (!group.messages.empty())
        LogFailure("Can't store the rows of parsed messages", group.messages.size());
    return false;
}

bool ParsedBatch::Due() const
{
    return m_gathering.messages.size() >= kMaxMessages ||
           (!m_gathering.messages.empty() && std::chrono::steady_clock::now() - m_first >= kMaxWait);
}

unsigned ParsedBatch::Pass()
{
    const unsigned moved = Settle();
    if (m_gathering.messages.empty())
        return moved;
    m_syncing = std::move(m_gathering);
    m_gathering = Group();
    try {
        m_synced = std::async(std::launch::async, [this] { return SyncFiles(m_syncing.files); });
    } catch (const std::system_error&) { // no thread to be had: synced here
        std::promise<bool> done;
        done.set_value(SyncFiles(m_syncing.files));
        m_synced = done.get_future();
    }
    return moved;
}

unsigned ParsedBatch::Finish()
{
    if (m_groupOpen)
        (void)CloseGroup();
    const unsigned moved = Pass();
    return moved + Settle();
}

unsigned ParsedBatch::Settle()
{
    if (!m_synced.valid())
        return 0;
    const bool synced = m_synced.get();
    const Group group = std::move(m_syncing);
    m_syncing = Group();
    if (!synced) {
        LogFailure("Could not write decoded parts to the disk", group.messages.size());
        return 0;
    }
    const int moved = qv::db::InTransaction(m_connection, [&] {
        for (long id : group.messages) {
            CMsg row(id);
            if (row.DBUpdateState(eStateParsed, m_connection) != 1)
                return false;
        }
        return true;
    });
    if (moved != 1) {
        LogFailure("Can't store the state of parsed messages", group.messages.size());
        return 0;
    }
    return static_cast<unsigned>(group.messages.size());
}
