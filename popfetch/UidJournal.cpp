#include "popfetch/UidJournal.h"

#include "mailstore/CMessageFolders.h"
#include "popfetch/FileErrors.h"
#include "popfetch/NewMessageFile.h"
#include "popfetch/TextFile.h"
#include "popfetch/UidStateFile.h"

#include <cerrno>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Account = std::pair<std::string, std::string>;

DWORD WriteAllAndSync(int fd, std::string_view data)
{
    DWORD rc = qv::files::WriteAll(fd, data);
    if (rc == ERROR_SUCCESS && fsync(fd) != 0)
        rc = qv::files::Win32FromErrno(errno);
    return rc;
}

// The IDs of the journal's text by account, only those whose files have rows.
std::map<Account, std::vector<std::string>> KeptIds(std::string_view text, const UidJournal::RowCheck& hasRow)
{
    std::map<Account, std::vector<std::string>> ids;
    const Account* account = nullptr;
    for (std::size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        std::string_view line = qv::files::LineAt(text, pos, &next);
        if (line.starts_with('*')) {
            // "*server user": a server name holds no blank, a user name may.
            std::size_t blank = line.find(' ');
            account = nullptr;
            if (blank != std::string_view::npos && blank > 1)
                account = &ids.try_emplace({std::string(line.substr(1, blank - 1)), std::string(line.substr(blank + 1))})
                               .first->first;
        } else if (line.starts_with("p ") && account) {
            std::string_view rest = line.substr(2);
            std::size_t blank = rest.find(' ');
            // A line cut short by a crash lacks its ID, or its line break: it counts for nothing.
            if (blank == std::string_view::npos || blank + 1 >= rest.size() || text[next - 1] != '\n')
                continue;
            if (hasRow(rest.substr(0, blank)))
                ids[*account].emplace_back(rest.substr(blank + 1));
        }
    }
    return ids;
}

} // namespace

UidJournal::UidJournal()
    : UidJournal(CMessageFolders().GetMessagesFolder())
{
}

UidJournal::UidJournal(const std::string& messagesFolder)
    : m_folder(messagesFolder)
    , m_path(CInstallFolder::JoinPath(messagesFolder, kFileName))
{
}

bool UidJournal::Exists() const
{
    struct stat st {};
    return stat(m_path.c_str(), &st) == 0;
}

DWORD UidJournal::Append(std::string_view server, std::string_view user, const std::vector<Entry>& entries)
{
    if (entries.empty())
        return ERROR_SUCCESS;
    std::string text(1, '*');
    text.append(server).append(1, ' ').append(user).append("\r\n");
    for (const auto& [name, id] : entries)
        text.append("p ").append(name).append(1, ' ').append(id).append("\r\n");
    DWORD rc = qv::files::MakeFolders(m_folder);
    qv::files::FolderLock lock;
    if (rc == ERROR_SUCCESS)
        rc = lock.Acquire(m_folder);
    if (rc != ERROR_SUCCESS)
        return rc;
    struct stat st {};
    const bool created = stat(m_path.c_str(), &st) != 0;
    int fd = open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return qv::files::Win32FromErrno(errno);
    rc = WriteAllAndSync(fd, text);
    if (close(fd) != 0 && rc == ERROR_SUCCESS)
        rc = qv::files::Win32FromErrno(errno);
    // A new journal is there after a crash of the machine only once its folder is synced: the
    // rows committed next rely on it.
    if (rc == ERROR_SUCCESS && created && !qv::msg::SyncFolder(m_folder))
        rc = GetLastError();
    return rc;
}

DWORD UidJournal::Remove()
{
    qv::files::FolderLock lock;
    DWORD rc = lock.Acquire(m_folder);
    if (rc == ERROR_PATH_NOT_FOUND || rc == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS; // no folder, no journal
    return rc == ERROR_SUCCESS ? qv::files::RemoveFile(m_path) : rc;
}

DWORD UidJournal::Resolve(const RowCheck& hasRow, std::size_t* kept)
{
    if (kept)
        *kept = 0;
    std::string text;
    DWORD rc = qv::files::ReadWholeFile(m_path, &text);
    if (rc == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS)
        return rc;
    for (const auto& [account, ids] : KeptIds(text, hasRow)) {
        if (ids.empty())
            continue;
        UidStateFile state(m_folder);
        if (!state.Load(account.first, account.second))
            return GetLastError();
        for (const std::string& id : ids)
            if (state.Set().Insert(id, 0) && kept)
                ++*kept;
        if (!state.Save())
            return GetLastError();
    }
    // Every kept ID is in "UidList.dat" now; a crash before this line only resolves it again.
    return Remove();
}
