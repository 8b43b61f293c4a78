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

DWORD DeletedJournal::Replace(const std::vector<StoreMessages>& stores)
{
    std::vector<qv::files::StoreLines> lines;
    for (const StoreMessages& store : stores)
        lines.push_back({store.store, Lines(store.messages)});
    return qv::files::WriteByStore(m_path, lines);
}

DWORD DeletedJournal::Read(std::vector<StoreMessages>* stores) const
{
    stores->clear();
    std::string text;
    DWORD rc = qv::files::ReadWholeFile(m_path, &text);
    if (rc == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS)
        return rc;
    for (const qv::files::StoreLines& lines : qv::files::SplitByStore(text)) {
        StoreMessages store{lines.store, {}};
        for (std::size_t pos = 0, next = 0; pos < lines.lines.size(); pos = next) {
            std::string_view line = qv::files::LineAt(lines.lines, pos, &next);
            const std::size_t blank = line.find(' ');
            MaildropEntry message;
            if (blank != std::string_view::npos && ReadId(line.substr(0, blank), &message.messageId) &&
                ReadId(line.substr(blank + 1), &message.userId))
                store.messages.push_back(std::move(message));
        }
        if (!store.messages.empty())
            stores->push_back(std::move(store));
    }
    return ERROR_SUCCESS;
}

} // namespace qv::popdepot
