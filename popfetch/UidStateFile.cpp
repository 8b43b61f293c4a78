#include "popfetch/UidStateFile.h"

#include "mailstore/CMessageFolders.h"
#include "popfetch/FileErrors.h"
#include "popfetch/TextFile.h"

#include <cerrno>

#include <sys/stat.h>

namespace {

constexpr const char* kFileName = "UidList.dat";

// A line without its line break (LF, or CR LF).
std::string_view Bare(std::string_view line)
{
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
    }
    return line;
}

// Which section a line of the file belongs to: a section runs from its start line (the first
// line that is exactly that text; a later one is an ordinary section) to the next line that
// begins with "*".
class SectionWalk {
public:
    enum class In { Other, Ids, Identities };

    SectionWalk(std::string idStart, std::string identityStart)
        : m_idStart(std::move(idStart)), m_identityStart(std::move(identityStart))
    {
    }
    // The section of this bare line, and whether it is the section's start line.
    In Next(std::string_view line, bool* start)
    {
        *start = line.starts_with('*');
        if (!*start)
            return m_in;
        m_in = In::Other;
        if (!m_idsSeen && line == m_idStart) {
            m_idsSeen = true;
            m_in = In::Ids;
        } else if (!m_identitiesSeen && line == m_identityStart) {
            m_identitiesSeen = true;
            m_in = In::Identities;
        }
        return m_in;
    }
    bool IdsSeen() const { return m_idsSeen; }
    bool IdentitiesSeen() const { return m_identitiesSeen; }

private:
    std::string m_idStart;
    std::string m_identityStart;
    In m_in = In::Other;
    bool m_idsSeen = false;
    bool m_identitiesSeen = false;
};

std::string StartLine(const UidSet& set)
{
    return "*" + set.Server() + " " + set.User();
}

// The start line of the section of the account's identities.
std::string IdentityStartLine(const UidSet& set)
{
    return "* " + set.Server() + " " + set.User();
}

// Writes the account's section of IDs (none for an empty set).
DWORD WriteSection(const UidSet& set, qv::files::FileReplacement* out)
{
    if (set.Count() == 0)
        return ERROR_SUCCESS;
    DWORD rc = out->Write(StartLine(set) + "\r\n");
    for (const UidSet::Entry& e : set.Entries()) {
        (void)out->Write("d ");
        (void)out->Write(e.id);
        rc = out->Write("\r\n");
    }
    return rc;
}

// Writes the section of the identities of the set's IDs (none when no ID has one).
template <class Identities>
DWORD WriteIdentitySection(const UidSet& set, const Identities& identities, qv::files::FileReplacement* out)
{
    DWORD rc = ERROR_SUCCESS;
    bool started = false;
    for (const auto& [id, list] : identities) {
        if (list.empty() || !set.Contains(id))
            continue;
        if (!started)
            rc = out->Write(IdentityStartLine(set) + "\r\n");
        started = true;
        for (const qv::msg::MessageIdentity& identity : list) {
            (void)out->Write("m ");
            (void)out->Write(identity.ToText());
            (void)out->Write(" ");
            (void)out->Write(id);
            rc = out->Write("\r\n");
        }
    }
    return rc;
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

// Locks the folder (made when missing) and reads the file line by line; a missing or empty file
// is created with its header lines and read as them.
bool UidStateFile::ReadLocked(qv::files::FolderLock* lock, const std::function<bool(std::string_view line)>& take)
{
    if (mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(qv::files::Win32FromErrno(errno));
    DWORD rc = lock->Acquire(m_folder);
    bool any = false;
    if (rc == ERROR_SUCCESS)
        rc = qv::files::ForEachLine(m_path, [&any, &take](std::string_view line) {
            any = true;
            return take(line);
        });
    if (rc != ERROR_SUCCESS && rc != static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
        return Fail(rc);
    if (any)
        return true;
    rc = qv::files::ReplaceFile(m_path, kHeader, ".new", 0600);
    if (rc != ERROR_SUCCESS)
        return Fail(rc);
    for (std::size_t pos = 0, next = 0; pos < kHeader.size(); pos = next) {
        (void)qv::files::LineAt(kHeader, pos, &next);
        if (!take(kHeader.substr(pos, next - pos)))
            break;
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
    // The IDs first; the identities of those IDs in a second pass, since an older installation
    // may have left their section before the IDs'.
    SectionWalk ids(StartLine(m_set), IdentityStartLine(m_set));
    if (!ReadLocked(&lock, [this, &ids](std::string_view line) {
            line = Bare(line);
            bool start = false;
            // "d " and the ID; a repeated or empty ID (a hand edit) adds nothing and is dropped.
            if (ids.Next(line, &start) == SectionWalk::In::Ids && !start && line.size() > 2)
                (void)m_set.Insert(line.substr(2), 0);
            return true;
        })) {
        m_set.Clear(); // what was read before the failure counts for nothing
        return false;
    }
    if (ids.IdentitiesSeen()) {
        SectionWalk identities(StartLine(m_set), IdentityStartLine(m_set));
        const DWORD rc = qv::files::ForEachLine(m_path, [this, &identities](std::string_view line) {
            line = Bare(line);
            bool start = false;
            qv::msg::MessageIdentity identity;
            std::string_view id;
            if (identities.Next(line, &start) == SectionWalk::In::Identities && !start && line.starts_with("m ") &&
                qv::msg::MessageIdentity::FromText(line.substr(2), &identity, &id) && m_set.Contains(id))
                AddIdentity(id, identity);
            return true;
        });
        if (rc != ERROR_SUCCESS) {
            m_set.Clear();
            m_identities.clear();
            return Fail(rc);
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
    // Read again as it is written: another account's section may have changed since Load. Every
    // other line stays as it was; the account's sections go where its IDs were, else at the end,
    // the identities right after the IDs wherever an older installation left them. (Two sections
    // never overlap: each ends where a line begins with "*".) The file is streamed through, so a
    // state file of any size costs no more memory than a block of it.
    qv::files::FolderLock lock;
    qv::files::FileReplacement out(m_path, ".new", 0600);
    bool opened = false;
    DWORD rc = ERROR_SUCCESS;
    const auto sections = [this, &out] {
        const DWORD written = WriteSection(m_set, &out);
        return written == ERROR_SUCCESS ? WriteIdentitySection(m_set, m_identities, &out) : written;
    };
    SectionWalk walk(StartLine(m_set), IdentityStartLine(m_set));
    const bool read = ReadLocked(&lock, [&](std::string_view line) {
        if (!opened) {
            // Under the lock, once the file is known to be there: the work file is the one
            // every writer of this folder uses.
            opened = true;
            rc = out.Open();
        }
        bool start = false;
        switch (walk.Next(Bare(line), &start)) {
        case SectionWalk::In::Ids:
            if (start && rc == ERROR_SUCCESS)
                rc = sections();
            break;
        case SectionWalk::In::Identities:
            break;
        case SectionWalk::In::Other:
            if (rc == ERROR_SUCCESS)
                rc = out.Write(line);
            break;
        }
        return rc == ERROR_SUCCESS;
    });
    if (!read)
        return false;
    if (!opened && rc == ERROR_SUCCESS)
        rc = out.Open();
    if (rc == ERROR_SUCCESS && !walk.IdsSeen()) {
        if (m_set.Count() != 0 && out.Last() != '\n')
            rc = out.Write("\r\n"); // a last line without its line break must not run into the section
        if (rc == ERROR_SUCCESS)
            rc = sections();
    }
    if (rc == ERROR_SUCCESS)
        rc = out.Commit();
    if (rc != ERROR_SUCCESS)
        return Fail(rc);
    m_set.ClearModified();
    m_identitiesModified = false;
    return true;
}
