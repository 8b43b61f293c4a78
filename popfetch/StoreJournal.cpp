#include "popfetch/StoreJournal.h"

#include "popfetch/FileErrors.h"
#include "popfetch/NewMessageFile.h"
#include "popfetch/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {

namespace {

constexpr mode_t kJournalMode = 0600;
constexpr const char* kWorkSuffix = ".new";

// Cuts off a last line without its line break from the open journal fd of size bytes.
DWORD CutShortLine(int fd, off_t size)
{
    std::string text(static_cast<std::size_t>(size), '\0');
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Win32FromErrno(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    const std::size_t lf = text.rfind('\n');
    const off_t keep = lf == std::string::npos ? 0 : static_cast<off_t>(lf + 1);
    return keep == size || ftruncate(fd, keep) == 0 ? ERROR_SUCCESS : Win32FromErrno(errno);
}

// The line without its line break.
std::string_view Content(std::string_view line)
{
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// Calls each(line) for the whole lines of the journal at path (each with its line break), in
// order, reading the file in pieces, until each answers false. A last line without its line
// break is not a line. ERROR_FILE_NOT_FOUND for a missing journal.
DWORD EachLine(const std::string& path, const std::function<bool(std::string_view)>& each)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Win32FromErrno(errno);
    constexpr std::size_t kPiece = 64 * 1024;
    std::string buffer; // a line begun in an earlier piece, then the piece
    std::vector<char> piece(kPiece);
    DWORD rc = ERROR_SUCCESS;
    for (bool more = true; more;) {
        const ssize_t n = read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            rc = Win32FromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        buffer.append(piece.data(), static_cast<std::size_t>(n));
        std::size_t pos = 0;
        for (std::size_t lf; more && (lf = buffer.find('\n', pos)) != std::string::npos; pos = lf + 1)
            more = each(std::string_view(buffer).substr(pos, lf + 1 - pos));
        buffer.erase(0, pos);
    }
    close(fd);
    return rc;
}

// What a rewrite does with the lines of a section: drops them, or keeps them under the "@" line
// of a store.
struct Kept {
    bool keep = true;
    std::string store;
};
using Renamer = std::function<Kept(std::string_view store, bool named)>;

// Rewrites the journal at path section by section as rename says, and appends lines (of store).
// Writes only when that changes the journal; removes it when nothing is left.
DWORD Rewrite(const std::string& path, const Renamer& rename, const std::string& store, std::string_view lines)
{
    std::string text;
    DWORD rc = ReadWholeFile(path, &text);
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        return rc;
    std::string out;
    bool changed = !lines.empty();
    Kept section;
    std::optional<std::string> head; // the store of the last "@" line written
    for (std::size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        LineAt(text, pos, &next);
        const std::string_view line = std::string_view(text).substr(pos, next - pos);
        if (!line.ends_with('\n')) {
            changed = true; // cut short by a crash: it goes
            break;
        }
        const bool at = line.starts_with('@');
        if (at || pos == 0) {
            const std::string_view name = at ? Content(line).substr(1) : std::string_view();
            section = rename(name, at);
            changed = changed || !section.keep || !at || section.store != name;
            if (at)
                continue;
        }
        if (!section.keep)
            continue;
        if (head != section.store) {
            out.append(StoreLine(section.store));
            head = section.store;
        }
        out.append(line);
    }
    if (!changed)
        return ERROR_SUCCESS;
    if (!lines.empty() && head != store)
        out.append(StoreLine(store));
    out.append(lines);
    return out.empty() ? RemoveFile(path) : ReplaceFile(path, out, kWorkSuffix, kJournalMode);
}

} // namespace

std::string StoreLine(std::string_view store)
{
    std::string line(1, '@');
    return line.append(store).append("\r\n");
}

DWORD ReadLinesOf(const std::string& path, const std::string& store, std::string* own, std::vector<OtherLines>* others,
                  const LineFilter& counted)
{
    own->clear();
    others->clear();
    std::map<std::pair<std::string, bool>, std::size_t> counts; // by store and whether named
    std::vector<std::pair<std::string, bool>> order;
    std::pair<std::string, bool> section{{}, false};
    bool mine = false;
    const DWORD rc = EachLine(path, [&](std::string_view line) {
        if (line.starts_with('@')) {
            section = {std::string(Content(line).substr(1)), true};
            mine = section.first == store;
            return true;
        }
        if (mine) {
            own->append(line);
        } else if (!counted || counted(Content(line))) {
            auto [at, added] = counts.try_emplace(section, 0);
            if (added)
                order.push_back(section);
            ++at->second;
        }
        return true;
    });
    if (rc == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    for (const auto& key : order)
        others->push_back({key.first, key.second, counts[key]});
    return rc;
}

bool HoldsLinesOf(const std::string& path, const std::string& store)
{
    bool holds = false, mine = false;
    (void)EachLine(path, [&](std::string_view line) {
        if (line.starts_with('@'))
            mine = Content(line).substr(1) == store;
        else
            holds = mine;
        return !holds;
    });
    return holds;
}

DWORD ReplaceLinesOf(const std::string& path, const std::string& store, std::string_view lines)
{
    return Rewrite(
        path,
        [&store](std::string_view name, bool named) {
            // Lines that name no store go under an "@" line that names none: a later start must
            // not take them for the lines of the store it follows.
            return Kept{!named || name != store, std::string(name)};
        },
        store, lines);
}

DWORD AppendLines(const std::string& path, std::string_view text)
{
    bool created = false;
    int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, kJournalMode);
        created = fd >= 0;
    }
    if (fd < 0)
        return Win32FromErrno(errno);
    DWORD rc = ERROR_SUCCESS;
    struct stat st {};
    char last = '\n';
    if (fstat(fd, &st) != 0)
        rc = Win32FromErrno(errno);
    else if (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1)
        rc = Win32FromErrno(errno);
    if (rc == ERROR_SUCCESS && last != '\n')
        rc = CutShortLine(fd, st.st_size);
    if (rc == ERROR_SUCCESS)
        rc = WriteAll(fd, text);
    if (rc == ERROR_SUCCESS && fsync(fd) != 0)
        rc = Win32FromErrno(errno);
    if (close(fd) != 0 && rc == ERROR_SUCCESS)
        rc = Win32FromErrno(errno);
    // A new journal is there after a crash of the machine only once its folder is synced.
    if (rc == ERROR_SUCCESS && created && !qv::msg::SyncFolder(FolderOf(path)))
        rc = GetLastError();
    return rc;
}

DWORD NameUnnamedLines(const std::string& path, const std::string& store)
{
    bool unnamed = false;
    DWORD rc = EachLine(path, [&unnamed](std::string_view line) {
        unnamed = !line.starts_with('@');
        return false; // the first line tells
    });
    if (rc != ERROR_SUCCESS || !unnamed)
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    // Under an "@" line, even one that names no store: a later start must not take them for the
    // lines of the store it records.
    return Rewrite(
        path,
        [&store](std::string_view name, bool named) { return Kept{true, named ? std::string(name) : store}; },
        store, {});
}

DWORD AdoptLines(const std::string& path, const std::vector<std::string>& forms, const std::string& store)
{
    if (store.empty() || forms.empty())
        return ERROR_SUCCESS;
    const DWORD rc = Rewrite(
        path,
        [&forms, &store](std::string_view name, bool named) {
            const bool earlier = named && !name.empty() && std::find(forms.begin(), forms.end(), name) != forms.end();
            return Kept{true, earlier ? store : std::string(name)};
        },
        store, {});
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

} // namespace qv::files
