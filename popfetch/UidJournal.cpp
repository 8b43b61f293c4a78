#include "popfetch/UidJournal.h"

#include "mailstore/CMessageFolders.h"
#include "popfetch/FileErrors.h"
#include "popfetch/StoreJournal.h"
#include "popfetch/TextFile.h"
#include "popfetch/UidStateFile.h"

#include <algorithm>
#include <map>
#include <optional>

#include <sys/stat.h>

namespace {

using Account = std::pair<std::string, std::string>;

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

bool UidJournal::Holds(const std::string& store) const
{
    return qv::files::HoldsLinesOf(m_path, store);
}

DWORD UidJournal::Append(const std::string& store, std::string_view server, std::string_view user,
                         const std::vector<Entry>& entries)
{
    if (entries.empty())
        return ERROR_SUCCESS;
    std::string text = qv::files::StoreLine(store);
    text.append(1, '*').append(server).append(1, ' ').append(user).append("\r\n");
    for (const Entry& entry : entries) {
        text.append("p ").append(entry.fileName).append(1, ' ').append(entry.id).append("\r\n");
        if (entry.identity != qv::msg::MessageIdentity())
            text.append("i ").append(entry.fileName).append(1, ' ').append(entry.identity.ToText()).append("\r\n");
    }
    DWORD rc = qv::files::MakeFolders(m_folder);
    qv::files::FolderLock lock;
    if (rc == ERROR_SUCCESS)
        rc = lock.Acquire(m_folder);
    // The rows committed next rely on the journal: synced, and its folder when it is new.
    return rc == ERROR_SUCCESS ? qv::files::AppendLines(m_path, text) : rc;
}

DWORD UidJournal::Remove(const std::string& store)
{
    qv::files::FolderLock lock;
    DWORD rc = lock.Acquire(m_folder);
    if (rc == ERROR_PATH_NOT_FOUND || rc == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS; // no folder, no journal
    // At the end of a pull the journal holds the lines of its store alone, as many as it stored
    // messages: it goes without being read into memory.
    bool ours = false;
    bool othersToo = false;
    if (rc == ERROR_SUCCESS)
        rc = qv::files::ForEachLine(m_path, [&store, &ours, &othersToo, current = std::optional<std::string>()](
                                                std::string_view line) mutable {
            if (!line.ends_with('\n'))
                return true; // cut short by a crash: it counts for nothing
            std::size_t next = 0;
            line = qv::files::LineAt(line, 0, &next);
            if (line.starts_with('@'))
                current.emplace(line.substr(1));
            else if (current && *current == store)
                ours = true;
            else
                othersToo = true;
            return !othersToo;
        });
    if (rc != ERROR_SUCCESS)
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    if (ours && !othersToo)
        return qv::files::RemoveFile(m_path);
    return qv::files::ReplaceLinesOf(m_path, store, {});
}

DWORD UidJournal::Resolve(const std::string& store, const RowCheck& hasRow, Resolution* resolution)
{
    *resolution = {};
    // Only the store that wrote them has the rows that tell which IDs were stored; another
    // store would drop them all, and the messages would be stored again. Without a store every
    // line is another store's (no "@" line names "\n").
    std::string own;
    std::vector<qv::files::OtherLines> others;
    DWORD rc = qv::files::ReadLinesOf(m_path, store.empty() ? std::string(1, '\n') : store, &own, &others,
                                      [](std::string_view line) { return line.starts_with("p "); });
    if (rc != ERROR_SUCCESS)
        return rc;
    for (const qv::files::OtherLines& other : others)
        resolution->kept.push_back({other.store, other.lines});
    if (own.empty())
        return ERROR_SUCCESS;
    for (const auto& [account, ids] : KeptIds(own, hasRow)) {
        if (ids.empty())
            continue;
        UidStateFile state(m_folder);
        if (!state.Load(account.first, account.second))
            return GetLastError();
        for (const KeptId& entry : ids) {
            if (state.Set().Insert(entry.id, 0))
                ++resolution->added;
            if (entry.identity != qv::msg::MessageIdentity())
                state.AddIdentity(entry.id, entry.identity);
        }
        if (!state.Save())
            return GetLastError();
    }
    // Every kept ID is in "UidList.dat" now; a crash before this line only resolves them again.
    // The lines of other stores stay.
    return Remove(store);
}
