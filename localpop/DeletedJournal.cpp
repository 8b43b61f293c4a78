#include "localpop/DeletedJournal.h"

#include "mailstore/CMessageFolders.h"
#include "popfetch/StoreJournal.h"
#include "popfetch/TextFile.h"

#include <charconv>
#include <string_view>

namespace qv::popdepot {

namespace {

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

// A line of a deleted message: its row ID, a blank, its user ID (into *message when given).
bool ReadLine(std::string_view line, MaildropEntry* message)
{
    const std::size_t blank = line.find(' ');
    long messageId = 0, userId = 0;
    if (blank == std::string_view::npos || !ReadId(line.substr(0, blank), &messageId) ||
        !ReadId(line.substr(blank + 1), &userId))
        return false;
    if (message) {
        message->messageId = messageId;
        message->userId = userId;
    }
    return true;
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

DWORD DeletedJournal::Append(const std::string& store, std::span<const MaildropEntry> messages)
{
    if (messages.empty())
        return ERROR_SUCCESS;
    DWORD rc = qv::files::MakeFolders(m_folder);
    return rc == ERROR_SUCCESS ? qv::files::AppendLines(m_path, qv::files::StoreLine(store) + Lines(messages)) : rc;
}

DWORD DeletedJournal::Replace(const std::string& store, std::span<const MaildropEntry> messages)
{
    return qv::files::ReplaceLinesOf(m_path, store, Lines(messages));
}

DWORD DeletedJournal::Read(const std::string& store, std::vector<MaildropEntry>* messages,
                           std::vector<qv::files::OtherLines>* others) const
{
    messages->clear();
    std::string own;
    const DWORD rc = qv::files::ReadLinesOf(m_path, store, &own, others,
                                            [](std::string_view line) { return ReadLine(line, nullptr); });
    if (rc != ERROR_SUCCESS)
        return rc;
    for (std::size_t pos = 0, next = 0; pos < own.size(); pos = next) {
        MaildropEntry message;
        if (ReadLine(qv::files::LineAt(own, pos, &next), &message))
            messages->push_back(std::move(message));
    }
    return ERROR_SUCCESS;
}

} // namespace qv::popdepot
