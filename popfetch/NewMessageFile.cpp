#include "popfetch/NewMessageFile.h"

#include "platform/sync/Sync.h"
#include "popfetch/FileErrors.h"
#include "popfetch/TextFile.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qv::msg {

namespace {

// How many taken names a writer tries before it gives up. Each try is one open(); a folder would
// need this many files with consecutive numbers to make a writer fail.
constexpr int kMaxNameAttempts = 100000;

// The count to try after a taken one: the clock when it has moved past it, else one more.
DWORD NextCount(DWORD taken)
{
    DWORD now = GetTickCount();
    bool later = now != taken && static_cast<DWORD>(now - taken) < 0x80000000u;
    return later ? now : taken + 1;
}

std::string NameFor(const std::string& folder, FileNameForm form, DWORD count)
{
    return folder + "/" + std::string(form.prefix) + std::to_string(count) + std::string(form.suffix);
}

// The count after the one this process took last: names made faster than one per millisecond
// start their search there instead of trying every name taken in the same millisecond again.
std::atomic<DWORD> g_nextCount{0};

// Where a search for a free name starts: the tick count, or the count after the one this
// process took last when that is later.
DWORD FirstCount()
{
    DWORD now = GetTickCount();
    DWORD next = g_nextCount.load();
    bool later = next != now && static_cast<DWORD>(next - now) < 0x80000000u;
    return later ? next : now;
}

// Offers take() one name after another (see FirstCount and NextCount) until it takes one (true)
// or fails otherwise than with errno EEXIST (false, with the last error set).
template <class Take>
bool TakeFreeName(const std::string& folder, FileNameForm form, Take take)
{
    DWORD count = FirstCount();
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string path = NameFor(folder, form, count);
        if (take(path)) {
            g_nextCount.store(count + 1);
            return true;
        }
        if (errno != EEXIST) {
            files::SetLastErrorFromErrno();
            return false;
        }
        count = NextCount(count);
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

// Renames from to a name that no file has; false with errno EEXIST when to is taken.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: a hard link fails on a taken name just the same.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    (void)unlink(from.c_str());
    return true;
}

// fsync of the file or folder at path, opened for reading.
bool SyncPath(const std::string& path, int flags)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) {
        files::SetLastErrorFromErrno();
        return false;
    }
    bool ok = fsync(fd) == 0;
    if (!ok)
        files::SetLastErrorFromErrno();
    close(fd);
    return ok;
}

bool MakeFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    files::SetLastErrorFromErrno();
    return false;
}

} // namespace

NewMessageFile::~NewMessageFile()
{
    if (m_fd >= 0)
        Discard();
}

bool NewMessageFile::Create(const std::string& folder, FileNameForm form)
{
    if (m_fd >= 0)
        Discard();
    m_path.clear();
    // The folders exist nearly always: made only when they are found missing.
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 && (!MakeFolder(files::FolderOf(folder)) || !MakeFolder(folder)))
        return false;
    return TakeFreeName(folder, form, [this](std::string& path) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        m_fd = fd;
        m_path = std::move(path);
        return true;
    });
}

bool NewMessageFile::Write(std::string_view bytes)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    while (!bytes.empty()) {
        ssize_t n = write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            SetLastError(n < 0 ? files::Win32FromErrno(errno) : static_cast<DWORD>(ERROR_DISK_FULL));
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool NewMessageFile::Finish()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The message row is made right after this: the bytes, and the file's name in its folder,
    // must be on disk first.
    bool ok = fsync(m_fd) == 0;
    if (!ok)
        files::SetLastErrorFromErrno();
    if (close(m_fd) != 0 && ok) {
        files::SetLastErrorFromErrno();
        ok = false;
    }
    m_fd = -1;
    ok = ok && SyncFolder(files::FolderOf(m_path));
    if (!ok)
        Discard();
    return ok;
}

bool NewMessageFile::Close()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The bytes start on their way to the disk now, so that the later SyncFile has little left
    // to wait for.
    (void)sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    bool ok = close(m_fd) == 0;
    m_fd = -1;
    if (!ok) {
        files::SetLastErrorFromErrno();
        Discard();
    }
    return ok;
}

void NewMessageFile::Release()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_path.clear();
}

std::uint64_t FreeDiskBytes(const std::string& folder)
{
    struct statvfs info {};
    if (statvfs(folder.c_str(), &info) != 0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

bool SyncFile(const std::string& path)
{
    return SyncPath(path, 0);
}

bool SyncFileSystem(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        files::SetLastErrorFromErrno();
        return false;
    }
    bool ok = syncfs(fd) == 0;
    if (!ok)
        files::SetLastErrorFromErrno();
    close(fd);
    return ok;
}

bool SyncFolder(const std::string& folder)
{
    return SyncPath(folder, O_DIRECTORY);
}

bool RenameToNewName(const std::string& path, const std::string& folder, std::string* newPath, FileNameForm form)
{
    return TakeFreeName(folder, form, [&](std::string& to) {
        if (!RenameNoReplace(path, to))
            return false;
        *newPath = std::move(to);
        return true;
    });
}

void NewMessageFile::Discard()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_path.empty())
        (void)unlink(m_path.c_str());
    m_path.clear();
}

} // namespace qv::msg
