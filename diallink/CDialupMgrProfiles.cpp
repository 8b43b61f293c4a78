// The entry list, the chosen entry and its stored password.

#include "diallink/CDialupMgr.h"

#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kProfileValue = "DunProfile";
constexpr const char* kPasswordValue = "DunPassword";
constexpr const char* kDefaultEntryValue = "DefaultEntry";
constexpr LONG kErrorInvalidData = 13;

// How often the entry list is asked for again when it grew between the two calls.
constexpr int kEnumAttempts = 3;

// Overwrites a buffer that held a password, so that no copy lingers in memory.
void Wipe(void* buffer, std::size_t size)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(buffer);
    while (size--)
        *p++ = 0;
}

} // namespace

void CDialupMgr::ClearList()
{
    m_pProfiles.reset();
    m_iProfileCount = 0;
}

bool CDialupMgr::get_ProfilesFromSystem(std::vector<RASENTRYNAMEA>* entries)
{
    auto enumEntries = reinterpret_cast<PFN_RasEnumEntriesA>(LoadRasFunc("RasEnumEntries"));
    if (!enumEntries)
        return false;
    entries->assign(1, RASENTRYNAMEA{});
    for (int attempt = 0; attempt < kEnumAttempts; ++attempt) {
        (*entries)[0].dwSize = sizeof(RASENTRYNAMEA);
        DWORD cb = static_cast<DWORD>(entries->size() * sizeof(RASENTRYNAMEA));
        DWORD count = 0;
        DWORD rc = enumEntries(nullptr, nullptr, entries->data(), &cb, &count);
        if (rc == 0) {
            entries->resize(std::min<std::size_t>(count, entries->size()));
            return true;
        }
        if (rc != ERROR_BUFFER_TOO_SMALL)
            break;
        entries->assign(std::max<std::size_t>(cb / sizeof(RASENTRYNAMEA), count) + 1, RASENTRYNAMEA{});
    }
    entries->clear();
    return false;
}

int CDialupMgr::CreateProfileList()
{
    ClearList();
    if (!m_hRasLib)
        return 0;
    std::vector<RASENTRYNAMEA> entries;
    if (!get_ProfilesFromSystem(&entries))
        return 0;
    if (entries.empty())
        return 1;
    m_pProfiles = std::make_unique<RASENTRYNAMEA[]>(entries.size());
    std::copy(entries.begin(), entries.end(), m_pProfiles.get());
    m_iProfileCount = static_cast<int>(entries.size());
    return 1;
}

int CDialupMgr::get_ProfileCount()
{
    return m_iProfileCount;
}

const char* CDialupMgr::get_ProfileName(int i)
{
    if (!m_pProfiles || i < 0 || i >= m_iProfileCount)
        return nullptr;
    return m_pProfiles[i].szEntryName;
}

// Asks the system, not the console's list, which may not have been made or may be rebuilt by
// another thread.
bool CDialupMgr::EntryNameExists(const char* name)
{
    std::vector<RASENTRYNAMEA> entries;
    if (!get_ProfilesFromSystem(&entries))
        return false;
    return std::any_of(entries.begin(), entries.end(),
                       [&](const RASENTRYNAMEA& e) { return strcasecmp(e.szEntryName, name) == 0; });
}

bool CDialupMgr::get_AppDefaultProfile(char* entry, DWORD size)
{
    DWORD type = REG_NONE;
    DWORD length = size;
    if (get_ZQDunRegistryEntry(kProfileValue, &type, reinterpret_cast<BYTE*>(entry), &length) != ERROR_SUCCESS ||
        type != REG_SZ || length == 0) {
        entry[0] = '\0';
        return false;
    }
    entry[std::min<DWORD>(length, size - 1)] = '\0';
    return entry[0] != '\0';
}

bool CDialupMgr::get_UserEntryChoice(char* entry, DWORD size)
{
    return get_AppDefaultProfile(entry, size) && EntryNameExists(entry);
}

bool CDialupMgr::get_SystemDefaultProfile(char* entry, DWORD size)
{
    DWORD type = REG_NONE;
    DWORD length = size;
    LONG rc = get_ZQDunRegistryEntry(kDefaultEntryValue, &type, reinterpret_cast<BYTE*>(entry), &length);
    if (rc != ERROR_SUCCESS || type != REG_SZ || length == 0) {
        entry[0] = '\0';
        return false;
    }
    entry[std::min<DWORD>(length, size - 1)] = '\0';
    return true;
}

bool CDialupMgr::get_DefaultEntry(char* entry, DWORD size)
{
    DWORD type = REG_NONE;
    DWORD length = size;
    LONG rc = get_ZQDunRegistryEntry(kDefaultEntryValue, &type, reinterpret_cast<BYTE*>(entry), &length);
    if (rc == ERROR_SUCCESS && (type != REG_SZ || length == 0))
        rc = kErrorInvalidData;
    if (rc != ERROR_SUCCESS) {
        entry[0] = '\0';
        char text[64];
        std::snprintf(text, sizeof text, "Key query failed with %d", static_cast<int>(rc));
        Log(3, text);
        return false;
    }
    entry[std::min<DWORD>(length, size - 1)] = '\0';
    Log(1, std::string("Default entry is ") + entry);
    return true;
}

void CDialupMgr::EncryptPassword(const char* password, std::size_t length, BYTE* stored)
{
    for (std::size_t i = 0; i < length; ++i)
        stored[i] = static_cast<BYTE>(~static_cast<BYTE>(password[i]));
}

void CDialupMgr::DecryptPassword(const BYTE* stored, std::size_t length, char* password)
{
    for (std::size_t i = 0; i < length; ++i)
        password[i] = static_cast<char>(~stored[i]);
    password[length] = '\0';
}

// The stored "DunPassword" into password (size bytes, room for kMaxPassword and a terminator).
// A value longer than kMaxPassword is not read at all.
bool CDialupMgr::get_ChosenProfilePassword(char* password, std::size_t size)
{
    password[0] = '\0';
    if (size <= kMaxPassword)
        return false;
    BYTE stored[kMaxPassword];
    DWORD type = REG_NONE;
    DWORD length = sizeof stored;
    LONG rc = get_ZQDunRegistryEntry(kPasswordValue, &type, stored, &length);
    bool found = rc == ERROR_SUCCESS && type == REG_BINARY && length <= sizeof stored;
    if (found)
        DecryptPassword(stored, length, password);
    Wipe(stored, sizeof stored);
    return found;
}

bool CDialupMgr::StorePassword(const char* password)
{
    std::size_t length = std::min(std::strlen(password), kMaxPassword);
    BYTE stored[kMaxPassword];
    EncryptPassword(password, length, stored);
    LONG rc = put_ZQDunRegistryEntry(kPasswordValue, REG_BINARY, stored, static_cast<DWORD>(length));
    Wipe(stored, sizeof stored);
    return rc == ERROR_SUCCESS;
}

int CDialupMgr::get_ChosenProfile(DunInfo* info)
{
    if (!info)
        return 0;
    std::memset(info, 0, sizeof *info);
    if (!m_hRasLib || !m_pProfiles)
        return 0;
    if (get_AppDefaultProfile(info->szEntryName, sizeof info->szEntryName)) {
        get_ChosenProfilePassword(info->szPassword, sizeof info->szPassword);
        return 1;
    }
    return get_SystemDefaultProfile(info->szEntryName, sizeof info->szEntryName) ? 1 : 0;
}

int CDialupMgr::put_ChosenProfile(const char* entry, const char* password)
{
    if (!m_hRasLib || !entry || !password)
        return 0;
    bool profileWritten = put_ZQDunRegistryEntry(kProfileValue, REG_SZ, reinterpret_cast<const BYTE*>(entry),
                                                 static_cast<DWORD>(std::strlen(entry) + 1)) == ERROR_SUCCESS;
    bool passwordWritten = StorePassword(password);
    return profileWritten && passwordWritten ? 1 : 0;
}
