#include "popfetch/UidStateFile.h"

#include "mailstore/CMessageFolders.h"
#include "popfetch/FileErrors.h"
#include "popfetch/TextFile.h"

#include <cerrno>

#include <sys/stat.h>

namespace {

using qv::files::LineAt;

constexpr const char* kFileName = "UidList.dat";

// Where one account's section lies in the file's text: [begin, end), begin at its start line.
struct SectionSpan {
    bool found = false;
    std::size_t begin = 0;
    std::size_t end = 0;
};

SectionSpan FindSection(std::string_view text, std::string_view startLine)
{
    SectionSpan span;
    for (std::size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        std::string_view line = LineAt(text, pos, &next);
        if (!span.found) {
            if (line == startLine) {
                span.found = true;
                span.begin = pos;
            }
        } else if (line.starts_with('*')) {
            span.end = pos;
            return span;
        }
    }
    span.end = text.size();
    return span;
}

std::string StartLine(const UidSet& set)
{
    return "*" + set.Server() + " " + set.User();
}

// The start line of the section of the account's identities.
std::string IdentityStartLine(const UidSet& set)
{
    return "* " + set.Server() + " " + set.User();
}

// Appends the account's section of IDs (none for an empty set).
void AppendSection(const UidSet& set, std::string* text)
{
    if (set.Count() == 0)
        return;
    text->append(StartLine(set)).append("\r\n");
    for (const UidSet::Entry& e : set.Entries())
        text->append("d ").append(e.id).append("\r\n");
}

// Appends the section of the identities of the set's IDs (none when no ID has one).
template <class Identities>
void AppendIdentitySection(const UidSet& set, const Identities& identities, std::string* text)
{
    bool started = false;
    for (const auto& [id, list] : identities) {
        if (list.empty() || !set.Contains(id))
            continue;
        if (!started)
            text->append(IdentityStartLine(set)).append("\r\n");
        started = true;
        for (const qv::msg::MessageIdentity& identity : list)
            text->append("m ").append(identity.ToText()).append(1, ' ').append(id).append("\r\n");
    }
}

// At least what AppendSection and AppendIdentitySection append (an identity's text has at most
// 75 bytes).
template <class Identities>
std::size_t SectionsSize(const UidSet& set, const Identities& identities)
{
    std::size_t size = 2 * (StartLine(set).size() + 3);
    for (const UidSet::Entry& e : set.Entries())
        size += e.id.size() + 4;
    for (const auto& [id, list] : identities)
        size += list.size() * (id.size() + 80);
    return size;
}

bool Fail(DWORD code)
{
    SetLastError(code);
    return false;
}

bool ValidName(std::string_view name)
{
    return !name.empty() && name.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace

UidStateFile::UidStateFile()
    : UidStateFile(CMessageFolders().GetMessagesFolder())
{
}

UidStateFile::UidStateFile(const std::string& messagesFolder)
    : m_folder(messagesFolder)
    , m_path(CInstallFolder::JoinPath(messagesFolder, kFileName))
{
}

// Locks the folder (made when missing) and reads the file; a missing or empty file is created
// with its header lines and read as them.
bool UidStateFile::ReadLocked(qv::files::FolderLock* lock, std::string* text)
{
    if (mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(qv::files::Win32FromErrno(errno));
    DWORD rc = lock->Acquire(m_folder);
    if (rc == ERROR_SUCCESS)
        rc = qv::files::ReadWholeFile(m_path, text);
    if (rc != ERROR_SUCCESS && rc != static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
        return Fail(rc);
    if (text->empty()) {
        *text = kHeader;
        rc = qv::files::ReplaceFile(m_path, *text, ".new", 0600);
        if (rc != ERROR_SUCCESS)
            return Fail(rc);
    }
    return true;
}

const UidStateFile::Identities& UidStateFile::IdentitiesOf(std::string_view id) const
{
    static const Identities none;
    auto it = m_identities.find(id);
    return it == m_identities.end() ? none : it->second;
}

void UidStateFile::AddIdentity(std::string_view id, const qv::msg::MessageIdentity& identity)
{
    Identities& list = m_identities[std::string(id)];
    for (const qv::msg::MessageIdentity& known : list)
        if (known == identity)
            return;
    list.push_back(identity);
    m_identitiesModified = true;
}

void UidStateFile::SetIdentities(std::string_view id, Identities identities)
{
    Identities& list = m_identities[std::string(id)];
    if (list == identities)
        return;
    list = std::move(identities);
    m_identitiesModified = true;
}

bool UidStateFile::Load(std::string_view server, std::string_view user)
{
    m_set.Clear();
    m_identities.clear();
    m_identitiesModified = false;
    if (!ValidName(server) || !ValidName(user))
        return Fail(ERROR_INVALID_PARAMETER);
    m_set.SetNames(server, user);
    qv::files::FolderLock lock;
    std::string text;
    if (!ReadLocked(&lock, &text))
        return false;
    SectionSpan span = FindSection(text, StartLine(m_set));
    if (span.found) {
        std::size_t pos = 0;
        LineAt(text, span.begin, &pos); // past the start line
        for (std::size_t next = 0; pos < span.end; pos = next) {
            std::string_view line = LineAt(text, pos, &next);
            // "d " and the ID; a repeated or empty ID (a hand edit) adds nothing and is dropped.
            if (line.size() > 2)
                (void)m_set.Insert(line.substr(2), 0);
        }
    }
    span = FindSection(text, IdentityStartLine(m_set));
    if (span.found) {
        std::size_t pos = 0;
        LineAt(text, span.begin, &pos);
        for (std::size_t next = 0; pos < span.end; pos = next) {
            std::string_view line = LineAt(text, pos, &next);
            qv::msg::MessageIdentity identity;
            std::string_view id;
            if (line.starts_with("m ") && qv::msg::MessageIdentity::FromText(line.substr(2), &identity, &id) &&
                m_set.Contains(id))
                AddIdentity(id, identity);
        }
    }
    m_set.ClearModified();
    m_identitiesModified = false;
    return true;
}

bool UidStateFile::Save()
{
    if (!m_set.IsModified() && !m_identitiesModified)
        return true;
    if (!ValidName(m_set.Server()) || !ValidName(m_set.User()))
        return Fail(ERROR_INVALID_PARAMETER);
    // Read again: another account's section may have changed since Load.
    qv::files::FolderLock lock;
    std::string text;
    if (!ReadLocked(&lock, &text))
        return false;
    // Every other byte as it was; the account's sections where its IDs were, else at the end,
    // the identities right after the IDs wherever an older installation left them. (Two
    // sections never overlap: each ends where a line begins with "*".)
    const SectionSpan ids = FindSection(text, StartLine(m_set));
    const SectionSpan old = FindSection(text, IdentityStartLine(m_set));
    std::string updated;
    updated.reserve(text.size() + SectionsSize(m_set, m_identities));
    auto keep = [&](std::size_t from, std::size_t to) {
        if (old.found && old.begin >= from && old.end <= to) {
            updated.append(text, from, old.begin - from);
            updated.append(text, old.end, to - old.end);
        } else {
            updated.append(text, from, to - from);
        }
    };
    keep(0, ids.found ? ids.begin : text.size());
    if (!ids.found && m_set.Count() != 0 && !updated.ends_with('\n'))
        updated += "\r\n"; // a last line without its line break must not run into the section
    AppendSection(m_set, &updated);
    AppendIdentitySection(m_set, m_identities, &updated);
    if (ids.found)
        keep(ids.end, text.size());
    if (updated != text) {
        DWORD rc = qv::files::ReplaceFile(m_path, updated, ".new", 0600);
        if (rc != ERROR_SUCCESS)
            return Fail(rc);
    }
    m_set.ClearModified();
    m_identitiesModified = false;
    return true;
}
