#include "host/UpgradeFiles.h"

#include "popfetch/FileErrors.h"
#include "popfetch/TextFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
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

// Exactly size bytes at offset of the file.
bool ReadAt(int fd, std::uint64_t offset, void* buffer, std::size_t size)
{
    return pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// The ELF header of the file at path, when it is an ELF file.
bool ReadElfHeader(const std::string& path, ElfW(Ehdr)* header, int* fd)
{
    *fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (*fd < 0)
        return false;
    return ReadAt(*fd, 0, header, sizeof *header) && std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0;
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

ElfKind ReadElfKind(const std::string& path)
{
    ElfW(Ehdr) own{}, header{};
    int selfFd = -1, fd = -1;
    bool ownRead = ReadElfHeader("/proc/self/exe", &own, &selfFd);
    if (selfFd >= 0)
        close(selfFd);
    bool read = ReadElfHeader(path, &header, &fd);
    ElfKind kind = ElfKind::None;
    if (ownRead && read && header.e_ident[EI_CLASS] == own.e_ident[EI_CLASS] &&
        header.e_ident[EI_DATA] == own.e_ident[EI_DATA] && header.e_machine == own.e_machine &&
        header.e_phentsize == sizeof(ElfW(Phdr)) && header.e_phnum < 4096) {
        bool interpreter = false, complete = true;
        for (std::size_t i = 0; complete && i < header.e_phnum; ++i) {
            ElfW(Phdr) entry{};
            complete = ReadAt(fd, header.e_phoff + i * sizeof entry, &entry, sizeof entry);
            interpreter = interpreter || (complete && entry.p_type == PT_INTERP);
        }
        if (complete && (header.e_type == ET_EXEC || (header.e_type == ET_DYN && interpreter)))
            kind = ElfKind::Program;
        else if (complete && header.e_type == ET_DYN)
            kind = ElfKind::Library;
    }
    if (fd >= 0)
        close(fd);
    return kind;
}

bool IsLibraryName(const std::string& name)
{
    return name.ends_with(".so") || name.find(".so.") != std::string::npos;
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
