#include "popfetch/HostsPinner.h"

#include "mailstore/CInstallFolder.h"
#include "mailstore/ProductRegistry.h"
#include "platform/sock/Winsock.h"
#include "popfetch/TextFile.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// A name that can stand in a hosts file line: it begins with a letter (so a dotted address is
// never pinned) and holds no blank, control character or "#", which would change the file's
// lines.
bool IsHostName(const char* name)
{
    if (!name || !((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    std::size_t length = std::strlen(name);
    if (length > HostsPinner::kMaxNameLength)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c <= 0x20 || c >= 0x7F || c == '#')
            return false;
    }
    return true;
}

bool Fail(DWORD code)
{
    SetLastError(code);
    return false;
}

// Locks the hosts file's folder for one read-modify-write. A folder that does not exist holds
// no file to protect (reading finds none and writing fails with its own error).
bool LockFolderOf(const std::string& path, qv::files::FolderLock* lock)
{
    DWORD rc = lock->Acquire(qv::files::FolderOf(path));
    return rc == ERROR_SUCCESS || rc == static_cast<DWORD>(ERROR_FILE_NOT_FOUND) || Fail(rc);
}

} // namespace

HostsPinner::HostsPinner()
    : HostsPinner(ConfiguredPath())
{
}

HostsPinner::HostsPinner(std::string hostsPath)
    : m_path(std::move(hostsPath))
{
}

HostsPinner::~HostsPinner()
{
    if (m_socketsStarted)
        WSACleanup();
}

std::string HostsPinner::ConfiguredPath()
{
    std::string path;
    if (qv::ReadProductString("HostsFile", &path))
        return path;
    return CInstallFolder::JoinPath(CInstallFolder().GetInstallFolder(), "hosts");
}

bool HostsPinner::LoadLocked()
{
    m_loaded.reset();
    m_entries.clear();
    std::string text;
    DWORD rc = qv::files::ReadWholeFile(m_path, &text);
    if (rc == static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
        return true;
    if (rc != ERROR_SUCCESS)
        return Fail(rc);
    m_loaded.emplace(std::move(text));
    m_entries = m_loaded->Entries();
    return true;
}

bool HostsPinner::SaveLocked()
{
    const DWORD noted = GetLastError();
    const std::string text = m_loaded ? m_loaded->Compose(m_entries) : HostsSection().Compose(m_entries);
    DWORD rc = ERROR_SUCCESS;
    if (text.empty()) {
        if (m_loaded)
            rc = qv::files::RemoveFile(m_path);
    } else if (!m_loaded || text != m_loaded->Text()) {
        rc = qv::files::ReplaceFile(m_path, text, "work.file", 0644);
    }
    if (rc != ERROR_SUCCESS)
        return Fail(rc);
    if (text.empty())
        m_loaded.reset();
    else
        m_loaded.emplace(text);
    SetLastError(noted);
    return true;
}

bool HostsPinner::Resolve(const char* name, HostsEntry* entry)
{
    if (!m_socketsStarted) {
        WSADATA data{};
        int rc = WSAStartup(MAKEWORD(2, 2), &data);
        SetLastError(static_cast<DWORD>(rc));
        if (rc != 0)
            return false;
        m_socketsStarted = true;
    }
    hostent* host = gethostbyname(name); // sets the last error when it fails
    if (!host || !host->h_addr_list || !host->h_addr_list[0])
        return false;
    std::memcpy(entry->address.data(), host->h_addr_list[0], entry->address.size());
    entry->name = name;
    return true;
}

std::vector<HostsEntry>::iterator HostsPinner::FindEntry(const char* name)
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [name](const HostsEntry& e) { return strcasecmp(e.name.c_str(), name) == 0; });
}

bool HostsPinner::Load()
{
    qv::files::FolderLock lock;
    return LockFolderOf(m_path, &lock) && LoadLocked();
}

bool HostsPinner::Save()
{
    qv::files::FolderLock lock;
    return LockFolderOf(m_path, &lock) && SaveLocked();
}

bool HostsPinner::PinHost(const char* name)
{
    if (!IsHostName(name))
        return false;
    qv::files::FolderLock lock;
    HostsEntry pinned;
    if (!LockFolderOf(m_path, &lock) || !LoadLocked() || !Resolve(name, &pinned))
        return false;
    if (auto it = FindEntry(name); it != m_entries.end())
        it->address = pinned.address;
    else
        m_entries.push_back(std::move(pinned));
    SetLastError(ERROR_SUCCESS);
    return SaveLocked();
}

bool HostsPinner::RemoveHost(const char* name)
{
    if (!IsHostName(name))
        return false;
    qv::files::FolderLock lock;
    if (!LockFolderOf(m_path, &lock) || !LoadLocked())
        return false;
    if (m_entries.empty())
        return true;
    auto it = FindEntry(name);
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    return SaveLocked();
}

bool HostsPinner::RemoveAll()
{
    qv::files::FolderLock lock;
    if (!LockFolderOf(m_path, &lock) || !LoadLocked())
        return false;
    if (!m_loaded || !m_loaded->HasSection())
        return true;
    m_entries.clear();
    return SaveLocked();
}
