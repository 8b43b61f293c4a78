#pragma once
// Whole-file reads and safe replacement of the small text files the fetchers keep
// ("UidList.dat", the hosts file). A file is never written in place: the new text goes to a work
// file beside it, which is synced and renamed over the old one, so a crash leaves the old file or
// the new one, never a part. Read-modify-write cycles hold a FolderLock.
//
// Every function answers a Win32 error number, ERROR_SUCCESS when it worked.

#include "platform/wintypes.h"

#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace qv::files {

// Writes every byte of data to the open file fd.
[[nodiscard]] DWORD WriteAll(int fd, std::string_view data);

// The whole file into *content. A missing file gives ERROR_FILE_NOT_FOUND and empty content.
[[nodiscard]] DWORD ReadWholeFile(const std::string& path, std::string* content);

// Reads the file at path line by line, each line with its line break (LF, or CR LF) as the file
// has it, a last line without one as it is; take answers false to stop. It holds one block of the
// file and the line at hand, however large the file. A missing file gives ERROR_FILE_NOT_FOUND
// before any line.
[[nodiscard]] DWORD ForEachLine(const std::string& path, const std::function<bool(std::string_view line)>& take);

// Creates folder and its missing parents with mode (existing folders are left as they are).
[[nodiscard]] DWORD MakeFolders(const std::string& folder, mode_t mode = 0700);

// Replaces the file at path with content through the work file path + workSuffix, which is
// synced, renamed over the file and its folder synced: once it answers, the new content stays
// whatever happens to the machine. The new file
// keeps the mode (and, for root, the owner) of the file it replaces, or has newMode. A path that
// is a symbolic link keeps the link: the file it points to is replaced. A file that cannot be
// renamed over (a file mounted on its own, as /etc/hosts is in a container) is rewritten in place
// from the synced work file instead.
[[nodiscard]] DWORD ReplaceFile(const std::string& path, std::string_view content, std::string_view workSuffix,
                                mode_t newMode);

// A new version of the file at path, written piece by piece and put in place as ReplaceFile does:
// Commit syncs the work file (path + workSuffix), renames it over the file and syncs the folder.
// A file of any size costs no more memory than one block. A replacement that is not committed
// leaves the file as it was and removes its work file.
class FileReplacement {
public:
    FileReplacement(const std::string& path, std::string_view workSuffix, mode_t newMode);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Makes the work file anew.
    [[nodiscard]] DWORD Open();
    // The first error stays: later writes do nothing and Commit answers it.
    [[nodiscard]] DWORD Write(std::string_view data);
    // The last byte written (0 before the first).
    char Last() const { return m_last; }
    [[nodiscard]] DWORD Commit();

private:
    DWORD Flush();

    std::string m_target;
    std::string m_work;
    mode_t m_newMode;
    int m_fd = -1;
    std::string m_buffer;
    DWORD m_error = ERROR_SUCCESS;
    char m_last = 0;
};

// Deletes the file; a missing file is no error.
[[nodiscard]] DWORD RemoveFile(const std::string& path);

// An exclusive advisory lock on a folder, held from Acquire until destruction. It keeps two
// writers (threads or processes, in whichever library) from reading and replacing the same file
// of that folder at once.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Waits for the lock on folder, which must exist.
    [[nodiscard]] DWORD Acquire(const std::string& folder);

private:
    int m_fd = -1;
};

// The line of text that starts at pos, without its line break (LF, or CR LF); *next is where the
// following line starts (the end of text after a last line without a line break).
std::string_view LineAt(std::string_view text, std::size_t pos, std::size_t* next);

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);
// The file name of a path: what follows its last "/" (all of a bare name).
std::string NameOf(const std::string& path);

} // namespace qv::files
