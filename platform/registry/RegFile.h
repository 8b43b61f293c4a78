#pragma once
// The file operations the store is built on: a file's identity (to see whether it changed),
// whole-file reads, atomic replacement and the advisory lock that serialises writers.
// Every function returns an error text, empty on success.

#include <string>
#include <string_view>

#include <sys/types.h>
#include <time.h>

namespace qv::registry {

// What tells one version of a file from another: every replacement is a new inode, and an
// edit in place changes the size or the modification time (kept to the nanosecond).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& o) const;
};

// Reads fd to its end (appending to *content) / writes all of content to fd, going on after
// signals; false with errno set on failure.
[[nodiscard]] bool ReadAll(int fd, std::string* content);
[[nodiscard]] bool WriteAll(int fd, std::string_view content);

// The folder part of a path: "" for a bare name, "/" for a file in the root folder.
[[nodiscard]] std::string FolderOf(const std::string& path);

[[nodiscard]] std::string StatFile(const std::string& path, FileIdentity* id);

// Reads the whole file; *id describes the file actually read. A missing file reads as empty
// with id->exists false, and is no error.
[[nodiscard]] std::string ReadWholeFile(const std::string& path, std::string* content, FileIdentity* id);

// Creates folder and its missing parents with mode (existing folders are left as they are).
[[nodiscard]] std::string MakeFolders(const std::string& folder, mode_t mode);

// Replaces the file at path with content: a temporary file in the same folder is written,
// synced and renamed over it, and the folder is synced, so a reader sees the old or the new
// file, never a part, also after a crash. When path
// is a symbolic link, the file it points to is replaced and the link stays. The new file has
// mode; *id is its identity.
[[nodiscard]] std::string ReplaceFile(const std::string& path, std::string_view content, mode_t mode, FileIdentity* id);

// An exclusive flock() on a lock file, held until destruction. Threads of one process must
// serialise themselves before taking it (each Acquire opens the file anew).
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Creates lockPath (mode 0600) when missing and waits for the lock.
    [[nodiscard]] std::string Acquire(const std::string& lockPath);

private:
    int m_fd = -1;
};

} // namespace qv::registry
