// Reading the ready messages into the maildrop cache, and making a cache node of one message.

#include "localpop/MaildropCache.h"

#include "interfaces/IUtility.h"
#include "localpop/MessageWireForm.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEMailMsgIDIterator.h"
#include "mailstore/CMsg.h"

#include <algorithm>
#include <cerrno>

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

bool MaildropCache::ReadReady()
{
    if (!Recover())
        return false;
    const long userId = m_host->GetUserID();
    const std::vector<long> ready = ReadyMessageIds(m_connection.get(), userId);
    std::shared_ptr<const MaildropList> before;
    std::vector<long> deleted;
    {
        std::lock_guard lock(m_lock);
        before = m_list;
        for (const MaildropEntry& node : m_deleted)
            deleted.push_back(node.messageId);
    }
    std::sort(deleted.begin(), deleted.end());
    // The new messages' files are probed and sized without the lock: connections log on and
    // quit meanwhile.
    std::vector<MaildropEntry> made;
    for (long id : ready) {
        if (before->Find(id) != MaildropList::npos || std::binary_search(deleted.begin(), deleted.end(), id))
            continue;
        MaildropEntry node;
        if (MakeNode(id, userId, &node) == NodeResult::Made)
            made.push_back(std::move(node));
    }

    std::unique_lock lock(m_lock);
    // The list as it is now: QUITs may have taken messages from it meanwhile (never one of those
    // made, which no connection had). Kept: what is still ready; added: what was made.
    const MaildropList& now = *m_list;
    bool changed = !made.empty() || now.UserId() != userId;
    MaildropList::Builder next(userId);
    next.Reserve(now.Count() + made.size());
    auto add = made.begin();
    for (std::size_t i = 0; i < now.Count(); ++i) {
        const long id = now.MessageId(i);
        for (; add != made.end() && add->messageId < id; ++add)
            next.Add(*add);
        if (std::binary_search(ready.begin(), ready.end(), id))
            next.Add(now, i);
        else
            changed = true; // no longer ready
    }
    for (; add != made.end(); ++add)
        next.Add(*add);
    if (changed) {
        m_list = std::make_shared<const MaildropList>(next.Take());
        m_lastUse = Clock::now();
    }
    if (!m_read) {
        m_read = true;
        lock.unlock();
        m_firstPass.notify_all();
        m_host->CountUnread(); // so that the next passes compare with a count that is known
    }
    return true;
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
    long long octets = 0, wholeFile = 0;
    if (!MessageOctets(path, &octets, &wholeFile))
        return NodeResult::Unavailable;
    node->messageId = messageId;
    node->userId = userId;
    node->path = std::move(path);
    node->size = octets;
    node->wholeFile = wholeFile;
    return NodeResult::Made;
}

} // namespace qv::popdepot
