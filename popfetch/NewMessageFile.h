#pragma once
// A new message file in the "Incoming" folder, created under a name that no other file has.
//
// The name is the millisecond tick count in decimal (with an optional prefix and suffix); the
// file is created exclusively, so an existing file is never replaced. When the name is taken,
// by an older file or by another writer in the same millisecond, the next count is tried: the
// current tick count when it has moved on, else the count after the one just tried. Writers in
// any number of threads and processes therefore never share or overwrite a file.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::msg {

// The name of a new file: prefix, tick count, suffix ("", "" for the fetchers' plain numbers).
struct FileNameForm {
    std::string_view prefix;
    std::string_view suffix;
};

class NewMessageFile {
public:
    NewMessageFile() = default;
    NewMessageFile(const NewMessageFile&) = delete;
    NewMessageFile& operator=(const NewMessageFile&) = delete;
    // A file that was created but not finished is deleted.
    ~NewMessageFile();

    // Creates folder and its parent ("Messages") when they are missing, then the new file (mode
    // 0600). False with the thread's last error set when either cannot be created.
    [[nodiscard]] bool Create(const std::string& folder, FileNameForm form = {});
    // Appends bytes as they are. False with the last error set (the file stays for Discard).
    [[nodiscard]] bool Write(std::string_view bytes);
    // Syncs and closes the file, which stays, and syncs its folder. False with the last error set
    // (the file is then deleted).
    [[nodiscard]] bool Finish();
    // Closes the file without syncing it, for a writer that syncs many files at once later
    // (SyncFile). It stays. False with the last error set (the file is then deleted).
    [[nodiscard]] bool Close();
    // Deletes the file created last, open or finished (a message that could not be recorded).
    void Discard();

    bool IsOpen() const { return m_fd >= 0; }
    // The path of the file created last ("" before Create).
    const std::string& Path() const { return m_path; }

    // Forgets the file without deleting it (its path too): a file that another owner now keeps.
    void Release();

private:
    int m_fd = -1;
    std::string m_path;
};

// The bytes free for this process on the file system of folder; the largest number when that
// cannot be told.
std::uint64_t FreeDiskBytes(const std::string& folder);

// Writes a closed file's bytes to the disk (fsync). False with the last error set.
[[nodiscard]] bool SyncFile(const std::string& path);
// Writes everything of the file system that holds path to the disk (syncfs): the bytes of every
// file written on it, as a SyncFile of each would, in one call. False with the last error set.
[[nodiscard]] bool SyncFileSystem(const std::string& path);
// Writes a folder's entries to the disk (fsync of the folder), so that files made, renamed or
// deleted in it stay so. False with the last error set.
[[nodiscard]] bool SyncFolder(const std::string& folder);

// Gives the file at path (in folder) a new name of the form that NewMessageFile::Create makes,
// under which no file exists; the name is taken at once, so no other writer can take it too.
// *newPath: the file's new path. False with the last error set (the file keeps its name).
[[nodiscard]] bool RenameToNewName(const std::string& path, const std::string& folder, std::string* newPath,
                                   FileNameForm form = {});

} // namespace qv::msg
