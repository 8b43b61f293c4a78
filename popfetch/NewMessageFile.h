#pragma once
// A new message file in the "Incoming" folder, created under a name that no other file has.
//
// The name is the millisecond tick count in decimal (with an optional prefix and suffix); the
// file is created exclusively, so an existing file is never replaced. When the name is taken,
// by an older file or by another writer in the same millisecond, the next count is tried: the
// current tick count when it has moved on, else the count after the one just tried. Writers in
// any number of threads and processes therefore never share or overwrite a file.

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
    // Syncs and closes the file, which stays. False with the last error set (the file is then
    // deleted).
    [[nodiscard]] bool Finish();
    // Deletes the file created last, open or finished (a message that could not be recorded).
    void Discard();

    bool IsOpen() const { return m_fd >= 0; }
    // The path of the file created last ("" before Create).
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace qv::msg
