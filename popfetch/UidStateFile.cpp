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

std::string SectionText(const UidSet& set)
{
    if (set.Count() == 0)
        return {};
    std::string section = StartLine(set) + "\r\n";
    for (const UidSet::Entry& e : set.Entries())
        section += "d " + e.id + "\r\n";
    return section;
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

bool UidStateFile::Load(std::string_view server, std::string_view user)
{
    m_set.Clear();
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
    m_set.ClearModified();
    return true;
}

bool UidStateFile::Save()
{
    if (!m_set.IsModified())
        return true;
    if (!ValidName(m_set.Server()) || !ValidName(m_set.User()))
        return Fail(ERROR_INVALID_PARAMETER);
    // Read again: another account's section may have changed since Load.
    qv::files::FolderLock lock;
    std::string text;
    if (!ReadLocked(&lock, &text))
        return false;
    SectionSpan span = FindSection(text, StartLine(m_set));
    std::string updated;
    if (span.found) {
        updated = text.substr(0, span.begin) + SectionText(m_set) + text.substr(span.end);
    } else {
        updated = text;
        if (m_set.Count() != 0 && !updated.ends_with('\n'))
            updated += "\r\n"; // a last line without its line break must not run into the section
        updated += SectionText(m_set);
    }
    if (updated != text) {
        DWORD rc = qv::files::ReplaceFile(m_path, updated, ".new", 0600);
        if (rc != ERROR_SUCCESS)
            return Fail(rc);
    }
    m_set.ClearModified();
    return true;
}
