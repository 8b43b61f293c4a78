#include "mailstore/SweepRecord.h"

#include "platform/registry/RegFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name the record's lines can hold (a line break would end its line early).
bool Recordable(std::string_view name)
{
    return !name.empty() && name.find_first_of("\r\n") == std::string_view::npos;
}

// The regular files of folder that the rules own into *names; a folder that is not there holds
// none. "" or why the folder cannot be listed whole (then *names proves nothing).
std::string OwnedFiles(const std::string& folder, const FolderSweepRules& rules, std::set<std::string>* names)
{
    names->clear();
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return errno == ENOENT ? std::string() : "cannot list " + folder + ": " + std::strerror(errno);
    std::string error;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (!entry) {
            if (errno != 0)
                error = "cannot list " + folder + ": " + std::strerror(errno);
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (rules.owned && !rules.owned(name)))
            continue;
        struct stat st {};
        if (lstat((folder + "/" + name).c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue; // gone meanwhile
            error = "cannot look at " + folder + "/" + name + ": " + std::strerror(errno);
            break;
        }
        if (S_ISREG(st.st_mode))
            names->insert(name);
    }
    closedir(listing);
    return error;
}

} // namespace

SweepRecord::SweepRecord(std::string path)
    : m_path(std::move(path))
{
}

bool SweepRecord::Load()
{
    m_starts.clear();
    std::string text;
    qv::registry::FileIdentity id;
    if (!qv::registry::ReadWholeFile(m_path, &text, &id).empty())
        return false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (line.front() == '*') {
            m_starts.push_back({std::string(line.substr(1)), 0, {}, {}});
        } else if (!m_starts.empty() && line.front() == '#') {
            const std::string count(line.substr(1));
            m_starts.back().starts = std::max(0LL, std::strtoll(count.c_str(), nullptr, 10));
        } else if (!m_starts.empty() && (line.front() == '+' || line.front() == '-')) {
            Start& start = m_starts.back();
            (line.front() == '+' ? start.named : start.unnamed).emplace(line.substr(1));
        }
    }
    return true;
}

bool SweepRecord::LeftBy(const std::string& store, const std::string& name) const
{
    if (store.empty() || m_starts.empty() || !Recordable(name))
        return false;
    const Start& last = m_starts.front();
    if (last.store == store && !last.named.count(name) && !last.unnamed.count(name))
        return true;
    bool named = false;
    for (const Start& start : m_starts) {
        if (!start.named.count(name))
            continue;
        if (start.store != store)
            return false;
        named = true;
    }
    return named;
}

long long SweepRecord::Starts(const std::string& store) const
{
    long long starts = 0;
    for (const Start& start : m_starts)
        if (start.store == store)
            starts = std::max(starts, start.starts);
    return starts;
}

bool SweepRecord::Behind(const std::string& store, long long starts) const
{
    const long long recorded = store.empty() ? 0 : Starts(store);
    return recorded > 0 && starts <= recorded;
}

std::string SweepRecord::LastStore() const
{
    return m_starts.empty() ? std::string() : m_starts.front().store;
}

std::string SweepRecord::Save(const std::string& store, long long starts, const std::set<std::string>& present,
                              const std::set<std::string>& named)
{
    std::string error;
    if (!store.empty()) {
        auto head = [](const Start& start) {
            std::string text = "*" + start.store + "\r\n";
            return start.starts > 0 ? text.append("#").append(std::to_string(start.starts)).append("\r\n") : text;
        };
        std::string text = head({store, std::max(starts, Starts(store)), {}, {}});
        for (const std::string& name : present) {
            if (Recordable(name))
                text.append(named.count(name) ? "+" : "-").append(name).append("\r\n");
        }
        for (const Start& start : m_starts) {
            if (start.store == store || start.store.empty())
                continue;
            std::string names;
            for (const std::string& name : start.named) {
                if (present.count(name) && !named.count(name))
                    names.append("+").append(name).append("\r\n");
            }
            // A count stays even without files: an older copy of that store is told by it.
            if (!names.empty() || start.starts > 0)
                text.append(head(start)).append(names);
        }
        error = Write(text);
        if (error.empty())
            return error;
    }
    const std::string removal = Forget();
    return error.empty() ? removal : removal.empty() ? error : error + "; " + removal;
}

std::string SweepRecord::Write(const std::string& text)
{
    qv::registry::FileIdentity id;
    std::string error = qv::registry::MakeFolders(qv::registry::FolderOf(m_path), 0700);
    return error.empty() ? qv::registry::ReplaceFile(m_path, text, 0600, &id) : error;
}

std::string SweepRecord::Adopt(const std::vector<std::string>& forms, const std::string& store)
{
    if (store.empty())
        return {};
    bool changed = false;
    for (Start& start : m_starts) {
        if (!start.store.empty() && std::find(forms.begin(), forms.end(), start.store) != forms.end()) {
            start.store = store;
            changed = true;
        }
    }
    if (!changed)
        return {};
    std::string text;
    for (const Start& start : m_starts) {
        text.append("*").append(start.store).append("\r\n");
        if (start.starts > 0)
            text.append("#").append(std::to_string(start.starts)).append("\r\n");
        for (const std::string& name : start.named)
            text.append("+").append(name).append("\r\n");
        for (const std::string& name : start.unnamed)
            text.append("-").append(name).append("\r\n");
    }
    return Write(text);
}

std::string SweepRecord::Forget()
{
    // No record rather than one of an older start: that one would take this run's files for
    // files another store's run left, or the other way round.
    m_starts.clear();
    if (unlink(m_path.c_str()) != 0 && errno != ENOENT)
        return "cannot remove " + m_path + ": " + std::strerror(errno);
    return {};
}

FolderSweep SweepFolder(const std::string& folder, const std::string& recordPath, const std::string& knownAs,
                        long long starts, const std::set<std::string>& named, const FolderSweepRules& rules)
{
    FolderSweep sweep;
    SweepRecord record(recordPath);
    const bool recordRead = record.Load();
    // An older copy of a store holds none of the files that the store's later runs wrote, and
    // the record's files of that store prove nothing of it.
    const std::string store = recordRead && record.Behind(knownAs, starts) ? std::string() : knownAs;
    std::set<std::string> present;
    sweep.listError = OwnedFiles(folder, rules, &present);
    if (!sweep.listError.empty()) {
        // A folder whose files are not all known must not be recorded as holding none: the next
        // start would take every file no row names for one this run wrote.
        sweep.recordError = record.Forget();
        return sweep;
    }
    for (auto it = present.begin(); it != present.end();) {
        const std::string& name = *it;
        if (named.count(name)) {
            ++it;
            continue;
        }
        const bool left = (rules.unfinished && rules.unfinished(name)) || (recordRead && record.LeftBy(store, name));
        if (left && unlink((folder + "/" + name).c_str()) == 0) {
            sweep.removed.push_back(name);
            it = present.erase(it);
            continue;
        }
        sweep.kept.push_back(name);
        ++it;
    }
    sweep.recordError = record.Save(store, starts, present, named);
    return sweep;
}
