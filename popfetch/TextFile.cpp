#include "popfetch/TextFile.h"

#include "popfetch/FileErrors.h"
#include "popfetch/NewMessageFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {

DWORD WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Win32FromErrno(n < 0 ? errno : ENOSPC);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return ERROR_SUCCESS;
}

namespace {

// The file that path names: the target of a symbolic link, else path itself.
std::string RealTarget(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// Gives the work file the mode and owner of the file it will replace.
void TakeOverAttributes(int fd, const std::string& target, mode_t newMode)
{
    struct stat st {};
    if (stat(target.c_str(), &st) != 0) {
        (void)fchmod(fd, newMode);
        return;
    }
    (void)fchmod(fd, st.st_mode & 07777);
    if (geteuid() == 0)
        (void)fchown(fd, st.st_uid, st.st_gid);
}

DWORD WriteWorkFile(const std::string& work, const std::string& target, std::string_view content, mode_t newMode)
{
    int fd = open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Win32FromErrno(errno);
    TakeOverAttributes(fd, target, newMode);
    DWORD rc = WriteAll(fd, content);
    if (rc == ERROR_SUCCESS && fsync(fd) != 0)
        rc = Win32FromErrno(errno);
    if (close(fd) != 0 && rc == ERROR_SUCCESS)
        rc = Win32FromErrno(errno);
    return rc;
}

// For a file that cannot be renamed over: truncate it and write the content into it.
DWORD RewriteInPlace(const std::string& target, std::string_view content)
{
    int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return Win32FromErrno(errno);
    DWORD rc = WriteAll(fd, content);
    if (rc == ERROR_SUCCESS && fsync(fd) != 0)
        rc = Win32FromErrno(errno);
    close(fd);
    return rc;
}

} // namespace

DWORD ReadWholeFile(const std::string& path, std::string* content)
{
    content->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Win32FromErrno(errno);
    char buffer[65536];
    DWORD rc = ERROR_SUCCESS;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            rc = errno == EIO ? static_cast<DWORD>(ERROR_CANTREAD) : Win32FromErrno(errno);
        if (n <= 0)
            break;
        content->append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    if (rc != ERROR_SUCCESS)
        content->clear();
    return rc;
}

DWORD MakeFolders(const std::string& folder, mode_t mode)
{
    if (folder.empty())
        return ERROR_PATH_NOT_FOUND;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : static_cast<DWORD>(ERROR_PATH_NOT_FOUND);
    std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        DWORD rc = MakeFolders(folder.substr(0, slash), mode);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
        return Win32FromErrno(errno);
    return ERROR_SUCCESS;
}

DWORD ReplaceFile(const std::string& path, std::string_view content, std::string_view workSuffix, mode_t newMode)
{
    const std::string target = RealTarget(path);
    const std::string work = target + std::string(workSuffix);
    DWORD rc = WriteWorkFile(work, target, content, newMode);
    if (rc == ERROR_SUCCESS && rename(work.c_str(), target.c_str()) != 0) {
        rc = (errno == EBUSY || errno == EXDEV) ? RewriteInPlace(target, content) : Win32FromErrno(errno);
    } else if (rc == ERROR_SUCCESS && !qv::msg::SyncFolder(FolderOf(target))) {
        // The rename reaches the disk only with its folder: until then a crash of the machine
        // may bring the old file back, after the caller went on (and removed what it replaces).
        rc = GetLastError();
    }
    (void)unlink(work.c_str());
    return rc;
}

DWORD RemoveFile(const std::string& path)
{
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return Win32FromErrno(errno);
    return ERROR_SUCCESS;
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        close(m_fd); // closing the last descriptor releases the lock
}

DWORD FolderLock::Acquire(const std::string& folder)
{
    if (m_fd >= 0)
        return ERROR_SUCCESS;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Win32FromErrno(errno);
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            DWORD rc = Win32FromErrno(errno);
            close(fd);
            return rc;
        }
    }
    m_fd = fd;
    return ERROR_SUCCESS;
}

std::string_view LineAt(std::string_view text, std::size_t pos, std::size_t* next)
{
    std::size_t lf = text.find('\n', pos);
    *next = lf == std::string_view::npos ? text.size() : lf + 1;
    std::string_view line = text.substr(pos, *next - pos);
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
    }
    return line;
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace qv::files
