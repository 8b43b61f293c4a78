// Reading the ready messages into the maildrop cache, and making a cache node of one message.

#include "localpop/MaildropCache.h"

#include "interfaces/IUtility.h"
#include "localpop/MessageWireForm.h"
#include "localpop/UniqueIdText.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEMailMsgIDIterator.h"
#include "mailstore/CMsg.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::popdepot {

namespace {

enum class FileState { Ready, Missing, Empty, Unavailable };

// Opens the file for reading and looks at its size. Only a file that is not there or is empty
// counts as gone; any other failure may pass (the file is held, a folder is unreachable, the
// process is out of descriptors).
FileState ProbeMessageFile(const std::string& path)
{
    if (path.empty())
        return FileState::Missing;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unavailable;
    struct stat st {};
    FileState state = FileState::Unavailable;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        state = st.st_size == 0 ? FileState::Empty : FileState::Ready;
    close(fd);
    return state;
}

std::vector<long> ReadyMessageIds(CDBConnection* connection, long userId)
{
    std::vector<long> ids;
    CDBEMailMsgIDIterator cursor(connection, userId, 0, eStateProcessed);
    long id = 0;
    while (cursor.Next(id))
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

void MaildropCache::ReloadLocked()
{
    if (!RecoverLocked())
        return;
    long userId = m_host->GetUserID();
    std::vector<long> ready = ReadyMessageIds(m_connection.get(), userId);
    std::set<long> seen(ready.begin(), ready.end());
    auto onDeletedList = [this](long id) {
        return std::any_of(m_deleted.begin(), m_deleted.end(),
                           [id](const MaildropEntry& node) { return node.messageId == id; });
    };
    for (long id : ready) {
        bool cached = std::any_of(m_nodes.begin(), m_nodes.end(),
                                  [id](const MaildropEntry& node) { return node.messageId == id; });
        if (cached || onDeletedList(id))
            continue;
        MaildropEntry node;
        if (MakeNode(id, userId, &node) == NodeResult::Made) {
            InsertNode(std::move(node));
            m_lastUse = Clock::now();
        }
    }
    std::size_t before = m_nodes.size();
    std::erase_if(m_nodes, [&](const MaildropEntry& node) {
        bool gone = seen.count(node.messageId) == 0;
        if (gone)
            m_sizeSum -= node.size;
        return gone;
    });
    if (m_nodes.size() != before)
        m_lastUse = Clock::now();
    if (!m_read) {
        m_read = true;
        m_firstPass.notify_all();
        m_host->CountUnread();
    }
}

MaildropCache::NodeResult MaildropCache::MakeNode(long messageId, long userId, MaildropEntry* node)
{
    CMsg message(messageId, userId);
    std::string path = message.DBGetDataCStr(m_connection.get());
    // An empty path is either the row's own or a failed read: only a row that reads back as
    // ready is taken to have no file.
    if (path.empty() && message.DBGetState(m_connection.get()) != eStateProcessed)
        return NodeResult::Unavailable;
    FileState file = ProbeMessageFile(path);
    if (file == FileState::Unavailable)
        return NodeResult::Unavailable;
    if (file != FileState::Ready) {
        message.DBUpdateState(eStateRetired, m_connection.get());
        return NodeResult::Retired;
    }
    // The size LIST and STAT give is what RETR will send of the file, not the file's size.
    long long octets = 0;
    if (!MessageOctets(path, &octets))
        return NodeResult::Unavailable;
    node->messageId = messageId;
    node->userId = userId;
    node->path = std::move(path);
    node->size = octets;
    node->uniqueId = MakeUniqueId(node->path, messageId);
    return NodeResult::Made;
}

void MaildropCache::InsertNode(MaildropEntry node)
{
    auto at = std::lower_bound(m_nodes.begin(), m_nodes.end(), node.messageId,
                               [](const MaildropEntry& entry, long id) { return entry.messageId < id; });
    m_sizeSum += node.size;
    m_nodes.insert(at, std::move(node));
}

} // namespace qv::popdepot
