#include "popfetch/StoreJournal.h"

#include "popfetch/FileErrors.h"
#include "popfetch/NewMessageFile.h"
#include "popfetch/TextFile.h"

#include <algorithm>
#include <cerrno>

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

} // namespace

std::vector<StoreLines> SplitByStore(std::string_view text)
{
    // The lines before the first "@" line come first.
    std::vector<StoreLines> stores{{{}, {}, false}};
    std::size_t current = 0;
    auto storeAt = [&stores](std::string_view store) {
        auto found = std::find_if(stores.begin(), stores.end(),
                                  [store](const StoreLines& s) { return s.named && s.store == store; });
        if (found != stores.end())
            return static_cast<std::size_t>(found - stores.begin());
        stores.push_back({std::string(store), {}, true});
        return stores.size() - 1;
    };
    for (std::size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        const std::string_view line = LineAt(text, pos, &next);
        if (text[next - 1] != '\n')
            break;
        if (line.starts_with('@')) {
            current = storeAt(line.substr(1));
            continue;
        }
        stores[current].lines.append(text.substr(pos, next - pos));
    }
    std::erase_if(stores, [](const StoreLines& s) { return s.lines.empty(); });
    return stores;
}

std::string StoreLine(std::string_view store)
{
    std::string line(1, '@');
    return line.append(store).append("\r\n");
}

DWORD WriteByStore(const std::string& path, const std::vector<StoreLines>& stores)
{
    std::string text;
    for (const StoreLines& store : stores) {
        if (!store.lines.empty())
            text.append(StoreLine(store.store)).append(store.lines);
    }
    return text.empty() ? RemoveFile(path) : ReplaceFile(path, text, kWorkSuffix, kJournalMode);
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
    std::string text;
    DWORD rc = ReadWholeFile(path, &text);
    if (rc != ERROR_SUCCESS)
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    std::vector<StoreLines> stores = SplitByStore(text);
    if (stores.empty() || stores.front().named)
        return ERROR_SUCCESS;
    // Under an "@" line, even one that names no store: a later start must not take them for the
    // lines of the store it records.
    auto named = std::find_if(stores.begin(), stores.end(),
                              [&store](const StoreLines& s) { return s.named && s.store == store; });
    if (named != stores.end()) {
        named->lines.append(stores.front().lines);
        stores.erase(stores.begin());
    } else {
        stores.front() = {store, std::move(stores.front().lines), true};
    }
    return WriteByStore(path, stores);
}

} // namespace qv::files
