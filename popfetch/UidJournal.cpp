#include "popfetch/UidJournal.h"

#include "mailstore/CMessageFolders.h"
#include "popfetch/FileErrors.h"
#include "popfetch/NewMessageFile.h"
#include "popfetch/TextFile.h"
#include "popfetch/UidStateFile.h"

#include <cerrno>
#include <map>
#include <optional>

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

// A stored message of the journal whose file has a row: its ID and identity.
struct KeptId {
    std::string id;
    qv::msg::MessageIdentity identity;
};

// The stored messages of the journal's text by account, only those whose files have rows.
std::map<Account, std::vector<KeptId>> KeptIds(std::string_view text, const UidJournal::RowCheck& hasRow)
{
    struct Kept {
        Account account;
        std::string fileName;
        std::string id;
    };
    std::vector<Kept> kept;
    std::map<std::string, qv::msg::MessageIdentity, std::less<>> identities; // by file name
    std::optional<Account> account;
    for (std::size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        std::string_view line = qv::files::LineAt(text, pos, &next);
        if (line.starts_with('*')) {
            // "*server user": a server name holds no blank, a user name may.
            std::size_t blank = line.find(' ');
            account.reset();
            if (blank != std::string_view::npos && blank > 1)
                account.emplace(std::string(line.substr(1, blank - 1)), std::string(line.substr(blank + 1)));
            continue;
        }
        const bool entry = line.starts_with("p ") || line.starts_with("i ");
        std::string_view rest = line.substr(entry ? 2 : 0);
        std::size_t blank = rest.find(' ');
        // A line cut short by a crash lacks its last field, or its line break: it counts for nothing.
        if (!entry || !account || blank == std::string_view::npos || blank + 1 >= rest.size() || text[next - 1] != '\n')
            continue;
        const std::string_view name = rest.substr(0, blank);
        if (line.starts_with("p ")) {
            if (hasRow(name))
                kept.push_back({*account, std::string(name), std::string(rest.substr(blank + 1))});
            continue;
        }
        qv::msg::MessageIdentity identity;
        if (qv::msg::MessageIdentity::FromText(rest.substr(blank + 1), &identity))
            identities[std::string(name)] = identity;
    }
    std::map<Account, std::vector<KeptId>> ids;
    for (Kept& entry : kept) {
        auto known = identities.find(entry.fileName);
        ids[entry.account].push_back(
            {std::move(entry.id), known == identities.end() ? qv::msg::MessageIdentity() : known->second});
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
    for (const Entry& entry : entries) {
        text.append("p ").append(entry.fileName).append(1, ' ').append(entry.id).append("\r\n");
        if (entry.identity != qv::msg::MessageIdentity())
            text.append("i ").append(entry.fileName).append(1, ' ').append(entry.identity.ToText()).append("\r\n");
    }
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
        for (const KeptId& entry : ids) {
            if (state.Set().Insert(entry.id, 0) && kept)
                ++*kept;
            if (entry.identity != qv::msg::MessageIdentity())
                state.AddIdentity(entry.id, entry.identity);
        }
        if (!state.Save())
            return GetLastError();
    }
    // Every kept ID is in "UidList.dat" now; a crash before this line only resolves it again.
    return Remove();
}
