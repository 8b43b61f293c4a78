#include "localpop/DeletedJournal.h"

#include "mailstore/CMessageFolders.h"
#include "popfetch/FileErrors.h"
#include "popfetch/TextFile.h"

#include <cerrno>
#include <charconv>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace qv::popdepot {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr const char* kWorkSuffix = ".new";

std::string Lines(std::span<const MaildropEntry> messages)
{
    std::string text;
    for (const MaildropEntry& message : messages)
        text.append(std::to_string(message.messageId)).append(1, ' ').append(std::to_string(message.userId)).append("\r\n");
    return text;
}

// A positive decimal number and nothing else.
bool ReadId(std::string_view text, long* id)
{
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, *id);
    return error == std::errc() && stop == end && *id > 0;
}

DWORD SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return qv::files::Win32FromErrno(errno);
    DWORD rc = fsync(fd) == 0 ? ERROR_SUCCESS : qv::files::Win32FromErrno(errno);
    close(fd);
    return rc;
}

} // namespace

DeletedJournal::DeletedJournal()
    : DeletedJournal(CMessageFolders().GetMessagesFolder())
{
}

DeletedJournal::DeletedJournal(const std::string& messagesFolder)
    : m_folder(messagesFolder)
    , m_path(CInstallFolder::JoinPath(messagesFolder, kFileName))
{
}

DWORD DeletedJournal::Append(std::span<const MaildropEntry> messages)
{
    if (messages.empty())
        return ERROR_SUCCESS;
    DWORD rc = qv::files::MakeFolders(m_folder);
    if (rc != ERROR_SUCCESS)
        return rc;
    bool created = false;
    int fd = open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kFileMode);
        created = fd >= 0;
    }
    if (fd < 0)
        return qv::files::Win32FromErrno(errno);
    rc = qv::files::WriteAll(fd, Lines(messages));
    if (rc == ERROR_SUCCESS && fsync(fd) != 0)
        rc = qv::files::Win32FromErrno(errno);
    if (close(fd) != 0 && rc == ERROR_SUCCESS)
        rc = qv::files::Win32FromErrno(errno);
    // A new file is there after a crash only once its folder is synced.
    if (rc == ERROR_SUCCESS && created)
        rc = SyncFolder(m_folder);
    return rc;
}

DWORD DeletedJournal::Replace(std::span<const MaildropEntry> messages)
{
    if (messages.empty())
        return qv::files::RemoveFile(m_path);
    return qv::files::ReplaceFile(m_path, Lines(messages), kWorkSuffix, kFileMode);
}

DWORD DeletedJournal::Read(std::vector<MaildropEntry>* messages) const
{
    messages->clear();
    std::string text;
    DWORD rc = qv::files::ReadWholeFile(m_path, &text);
    if (rc == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS)
        return rc;
    for (std::size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        std::string_view line = qv::files::LineAt(text, pos, &next);
        const std::size_t blank = line.find(' ');
        MaildropEntry message;
        if (text[next - 1] != '\n' || blank == std::string_view::npos || !ReadId(line.substr(0, blank), &message.messageId) ||
            !ReadId(line.substr(blank + 1), &message.userId))
            continue;
        messages->push_back(std::move(message));
    }
    return ERROR_SUCCESS;
}

} // namespace qv::popdepot
