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

// What is read or written at once.
constexpr std::size_t kBlock = 65536;

// Reads the open file fd to its end a block at a time, each block to take, which answers false
// to stop. ERROR_SUCCESS or the read error.
DWORD ReadBlocks(int fd, const std::function<bool(std::string_view block)>& take)
{
    std::string buffer(kBlock, '\0');
    for (;;) {
        ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EIO ? static_cast<DWORD>(ERROR_CANTREAD) : Win32FromErrno(errno);
        if (n == 0 || !take(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return ERROR_SUCCESS;
    }
}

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

// For a file that cannot be renamed over: truncate it and copy the synced work file into it.
DWORD RewriteInPlace(const std::string& target, const std::string& work)
{
    int from = open(work.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return Win32FromErrno(errno);
    int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        DWORD rc = Win32FromErrno(errno);
        close(from);
        return rc;
    }
    DWORD written = ERROR_SUCCESS;
    DWORD rc = ReadBlocks(from, [fd, &written](std::string_view block) {
        written = WriteAll(fd, block);
        return written == ERROR_SUCCESS;
    });
    if (rc == ERROR_SUCCESS)
        rc = written;
    if (rc == ERROR_SUCCESS && fsync(fd) != 0)
        rc = Win32FromErrno(errno);
    close(fd);
    close(from);
    return rc;
}

} // namespace

DWORD ReadWholeFile(const std::string& path, std::string* content)
{
    content->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Win32FromErrno(errno);
    const DWORD rc = ReadBlocks(fd, [content](std::string_view block) {
        content->append(block);
        return true;
    });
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

DWORD ForEachLine(const std::string& path, const std::function<bool(std::string_view line)>& take)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Win32FromErrno(errno);
    std::string line; // a line that runs past the block it began in
    bool more = true;
    const DWORD rc = ReadBlocks(fd, [&](std::string_view block) {
        while (more && !block.empty()) {
            const std::size_t lf = block.find('\n');
            if (lf == std::string_view::npos) {
                line.append(block);
                break;
            }
            if (line.empty()) {
                more = take(block.substr(0, lf + 1));
            } else {
                line.append(block.substr(0, lf + 1));
                more = take(line);
                line.clear();
            }
            block.remove_prefix(lf + 1);
        }
        return more;
    });
    close(fd);
    if (rc == ERROR_SUCCESS && more && !line.empty())
        (void)take(line);
    return rc;
}

FileReplacement::FileReplacement(const std::string& path, std::string_view workSuffix, mode_t newMode)
    : m_target(RealTarget(path)), m_work(m_target + std::string(workSuffix)), m_newMode(newMode)
{
}

FileReplacement::~FileReplacement()
{
    if (m_fd >= 0)
        close(m_fd);
    if (!m_work.empty())
        (void)unlink(m_work.c_str());
}

DWORD FileReplacement::Open()
{
    m_fd = open(m_work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return m_error = Win32FromErrno(errno);
    TakeOverAttributes(m_fd, m_target, m_newMode);
    m_buffer.reserve(kBlock);
    return ERROR_SUCCESS;
}

DWORD FileReplacement::Flush()
{
    if (m_error == ERROR_SUCCESS && !m_buffer.empty())
        m_error = m_fd < 0 ? static_cast<DWORD>(ERROR_INVALID_HANDLE) : WriteAll(m_fd, m_buffer);
    m_buffer.clear();
    return m_error;
}

DWORD FileReplacement::Write(std::string_view data)
{
    if (m_error != ERROR_SUCCESS || data.empty())
        return m_error;
    m_last = data.back();
    if (m_buffer.size() + data.size() > kBlock && Flush() != ERROR_SUCCESS)
        return m_error;
    if (data.size() >= kBlock)
        return m_error = m_fd < 0 ? static_cast<DWORD>(ERROR_INVALID_HANDLE) : WriteAll(m_fd, data);
    m_buffer.append(data);
    return ERROR_SUCCESS;
}

DWORD FileReplacement::Commit()
{
    DWORD rc = Flush();
    if (rc == ERROR_SUCCESS && m_fd < 0)
        rc = ERROR_INVALID_HANDLE;
    if (rc == ERROR_SUCCESS && fsync(m_fd) != 0)
        rc = Win32FromErrno(errno);
    if (m_fd >= 0 && close(m_fd) != 0 && rc == ERROR_SUCCESS)
        rc = Win32FromErrno(errno);
    m_fd = -1;
    if (rc != ERROR_SUCCESS)
        return m_error = rc;
    if (rename(m_work.c_str(), m_target.c_str()) != 0) {
        rc = (errno == EBUSY || errno == EXDEV) ? RewriteInPlace(m_target, m_work) : Win32FromErrno(errno);
    } else {
        m_work.clear(); // it is the file now
        // The rename reaches the disk only with its folder: until then a crash of the machine
        // may bring the old file back, after the caller went on (and removed what it replaces).
        if (!qv::msg::SyncFolder(FolderOf(m_target)))
            rc = GetLastError();
    }
    return m_error = rc;
}

DWORD ReplaceFile(const std::string& path, std::string_view content, std::string_view workSuffix, mode_t newMode)
{
    FileReplacement replacement(path, workSuffix, newMode);
    DWORD rc = replacement.Open();
    if (rc == ERROR_SUCCESS)
        rc = replacement.Write(content);
    return rc == ERROR_SUCCESS ? replacement.Commit() : rc;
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
