#include "platform/registry/RegFile.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::registry {

namespace {

std::string Problem(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::error_code(error, std::generic_category()).message();
}

FileIdentity IdentityOf(const struct stat& st)
{
    return FileIdentity{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The file a symbolic link points to, or path itself.
std::string Target(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string target(real);
    std::free(real);
    return target;
}

} // namespace

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool ReadAll(int fd, std::string* content)
{
    char buffer[65536];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n > 0)
            content->append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            return false;
    }
}

bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t n = write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool FileIdentity::operator==(const FileIdentity& o) const
{
    if (exists != o.exists)
        return false;
    return !exists || (device == o.device && inode == o.inode && size == o.size &&
                       modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec);
}

std::string StatFile(const std::string& path, FileIdentity* id)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        *id = IdentityOf(st);
        return {};
    }
    *id = FileIdentity{};
    return errno == ENOENT ? std::string() : Problem("cannot read", path, errno);
}

std::string ReadWholeFile(const std::string& path, std::string* content, FileIdentity* id)
{
    content->clear();
    *id = FileIdentity{};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::string() : Problem("cannot read", path, errno);
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else {
        *id = IdentityOf(st);
        content->reserve(static_cast<std::size_t>(st.st_size));
        if (!ReadAll(fd, content))
            error = errno;
    }
    close(fd);
    return error ? Problem("cannot read", path, error) : std::string();
}

std::string MakeFolders(const std::string& folder, mode_t mode)
{
    for (std::size_t cut = folder.find('/', 1);; cut = folder.find('/', cut + 1)) {
        const std::string part = folder.substr(0, cut);
        if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            // A folder that exists may still refuse mkdir (a read-only file system, say).
            const int error = errno;
            struct stat st;
            if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return Problem("cannot create the folder", part, error);
        }
        if (cut == std::string::npos)
            return {};
    }
}

std::string ReplaceFile(const std::string& path, std::string_view content, mode_t mode, FileIdentity* id)
{
    const std::string target = Target(path);
    std::string temp = target + ".tmp.XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Problem("cannot create a temporary file beside", target, errno);
    struct stat st;
    int error = 0;
    errno = 0;
    if (fchmod(fd, mode) != 0 || !WriteAll(fd, content) || fsync(fd) != 0 || fstat(fd, &st) != 0)
        error = errno ? errno : EIO;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        unlink(temp.c_str());
        return Problem("cannot write", target, error);
    }
    *id = IdentityOf(st);
    // The rename is durable only once the folder is: without this a crash may bring back the
    // old file, or none.
    const std::string named = FolderOf(target);
    const char* const folder = named.empty() ? "." : named.c_str();
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0)
        error = errno;
    if (dir >= 0)
        close(dir);
    return error ? Problem("cannot sync the folder", folder, error) : std::string();
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        close(m_fd); // closing the last descriptor releases the lock
}

std::string FileLock::Acquire(const std::string& lockPath)
{
    m_fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return Problem("cannot open the lock file", lockPath, errno);
    while (flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return Problem("cannot lock", lockPath, errno);
    }
    return {};
}

} // namespace qv::registry
