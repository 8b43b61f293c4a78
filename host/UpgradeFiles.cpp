#include "host/UpgradeFiles.h"

#include "popfetch/FileErrors.h"
#include "popfetch/TextFile.h"

#include <cerrno>
#include <ctime>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::upgrade {

namespace {

DWORD CopyContents(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return qv::files::Win32FromErrno(errno);
        if (n == 0)
            return fsync(to) == 0 ? ERROR_SUCCESS : qv::files::Win32FromErrno(errno);
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return qv::files::Win32FromErrno(errno);
            done += w;
        }
    }
}

std::string FileName(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

DWORD CopyFileReplacing(const std::string& from, const std::string& to)
{
    int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return qv::files::Win32FromErrno(errno);
    struct stat info;
    mode_t mode = fstat(source, &info) == 0 ? (info.st_mode & 0777) : 0600;
    const std::string work = BesidePath(to, ".copy");
    int target = open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (target < 0) {
        DWORD rc = qv::files::Win32FromErrno(errno);
        close(source);
        return rc;
    }
    DWORD rc = CopyContents(source, target);
    close(source);
    if (close(target) != 0 && rc == ERROR_SUCCESS)
        rc = qv::files::Win32FromErrno(errno);
    if (rc == ERROR_SUCCESS)
        rc = RenameFile(work, to);
    if (rc != ERROR_SUCCESS)
        unlink(work.c_str());
    return rc;
}

DWORD RenameFile(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0 ? ERROR_SUCCESS : qv::files::Win32FromErrno(errno);
}

DWORD DeleteFileIfAny(const std::string& path)
{
    return qv::files::RemoveFile(path);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool FreeBytes(const std::string& folder, std::uint64_t* bytes)
{
    struct statvfs info;
    if (folder.empty() || statvfs(folder.c_str(), &info) != 0)
        return false;
    *bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
}

std::uint64_t LocalFileTimeNow()
{
    constexpr std::uint64_t kUnixEpoch = 116'444'736'000'000'000ull; // 1970-01-01 as a FILETIME
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    std::int64_t seconds = static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff;
    return kUnixEpoch + static_cast<std::uint64_t>(seconds) * 10'000'000ull +
           static_cast<std::uint64_t>(now.tv_nsec / 100);
}

bool IsLibraryLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

bool StartProgram(const std::string& path)
{
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        SetLastError(qv::files::Win32FromErrno(rc));
        return false;
    }
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

std::string BesidePath(const std::string& path, const std::string& suffix)
{
    return qv::files::FolderOf(path) + "/." + FileName(path) + suffix;
}

std::string LastPathPart(const std::string& url)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

std::string SignatureUrl(const std::string& url)
{
    std::size_t query = url.find_first_of("?#");
    if (query == std::string::npos)
        return url + ".sig";
    return url.substr(0, query) + ".sig" + url.substr(query);
}

std::string UrlForLog(const std::string& url)
{
    std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    std::size_t hostStart = scheme + 3;
    std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::size_t at = url.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return url;
    return url.substr(0, hostStart) + url.substr(at + 1);
}

} // namespace qv::upgrade
