#include "console/accounts/CServiceMap.h"

#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>

namespace qv::console {

namespace {

// A key name of the registry is at most 255 characters.
constexpr DWORD kKeyNameSize = 256;

// The current time as a FILETIME: 100-nanosecond steps since 1 January 1601 (UTC).
void CurrentFileTime(BYTE out[8])
{
    constexpr std::uint64_t kEpochDifference = 116444736000000000ULL; // 1601 to 1970 in 100 ns
    const auto sinceUnix = std::chrono::system_clock::now().time_since_epoch();
    const std::uint64_t ticks =
        kEpochDifference + static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceUnix).count() / 100);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<BYTE>(ticks >> (8 * i));
}

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

void Report(LONG code, const std::string& context)
{
    if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND)
        ReportRegistryError(CRegistryException(code, context));
}

// The subkey names of key, in key order; stops at the end or at the first failure (reported).
std::vector<std::string> SubkeyNames(HKEY key)
{
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[kKeyNameSize];
        DWORD size = sizeof name;
        const LONG rc = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS) {
            Report(rc, "Error enumerating key at index " + std::to_string(index));
            break;
        }
        names.emplace_back(name, size);
    }
    return names;
}

// The value names of key, in value order.
std::vector<std::string> ValueNames(HKEY key)
{
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[CAccountRecord::kTextSize];
        DWORD size = sizeof name;
        const LONG rc = RegEnumValueA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA)
            continue; // longer than any account name
        if (rc != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    return names;
}

DWORD ReadDword(HKEY key, const char* name)
{
    DWORD value = 0, type = REG_NONE, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 0;
    return value;
}

std::string ReadUrl(HKEY key)
{
    char text[CServiceEntry::kMaxUrlBytes + 1] = {};
    DWORD size = CServiceEntry::kMaxUrlBytes, type = REG_NONE;
    if (RegQueryValueExA(key, "URL", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return std::string(text, strnlen(text, size));
}

} // namespace

CServiceMap::CServiceMap()
{
    try {
        RegistryKey key;
        RegCreateKeyChecked(HKEY_LOCAL_MACHINE, kApplicationsKey, key.Out(), KEY_ALL_ACCESS);
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
    }
}

void CServiceMap::Load()
{
    m_services.clear();
    m_stored.clear();
    m_pop3 = -1;
    RegistryKey servers;
    const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServersKey, 0, KEY_READ, servers.Out());
    if (rc != ERROR_SUCCESS) {
        Report(rc, std::string("Error Opening Key ") + kServersKey);
        return;
    }
    LoadServices(servers.Get());
    for (const CServiceEntry& service : m_services) {
        for (const CAccountEntry& account : service.accounts)
            m_stored.push_back({service.name, account.serverName, account.record.GetName()});
    }
}

void CServiceMap::LoadServices(HKEY servers)
{
    for (const std::string& name : SubkeyNames(servers))
        LoadService(servers, name.c_str());
    for (std::size_t i = 0; i < m_services.size(); ++i) {
        if (strcasecmp(m_services[i].name.c_str(), kPop3ServiceName) == 0) {
            m_pop3 = static_cast<int>(i);
            break;
        }
    }
}

void CServiceMap::LoadService(HKEY servers, const char* name)
{
    RegistryKey service;
    const LONG rc = RegOpenKeyExA(servers, name, 0, KEY_READ, service.Out());
    if (rc != ERROR_SUCCESS) {
        Report(rc, std::string("Error Opening Key ") + name);
        return;
    }
    CServiceEntry entry;
    entry.name = name;
    entry.properties = ReadDword(service.Get(), "Properties");
    entry.url = ReadUrl(service.Get());
    LoadAccounts(service.Get(), &entry);
    m_services.push_back(std::move(entry));
}

void CServiceMap::LoadAccounts(HKEY service, CServiceEntry* entry)
{
    for (const std::string& serverName : SubkeyNames(service)) {
        RegistryKey server;
        const LONG rc = RegOpenKeyExA(service, serverName.c_str(), 0, KEY_READ, server.Out());
        if (rc != ERROR_SUCCESS) {
            Report(rc, "Error Opening Key " + serverName);
            continue;
        }
        for (const std::string& accountName : ValueNames(server.Get())) {
            CAccountEntry account;
            if (!account.record.Read(server.Get(), accountName.c_str()))
                continue;
            account.serverName = serverName;
            account.Commit();
            entry->accounts.push_back(std::move(account));
        }
    }
}

LONG CServiceMap::Save()
{
    RegistryKey servers;
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kServersKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, servers.Out(), nullptr);
    if (rc != ERROR_SUCCESS) {
        Report(rc, std::string("Error Creating Key ") + kServersKey);
        return rc;
    }
    BYTE stamp[8];
    CurrentFileTime(stamp);
    LONG first = RegSetValueExA(servers.Get(), "LastMod", 0, REG_BINARY, stamp, sizeof stamp);
    Report(first, "Error setting value LastMod");
    auto note = [&first](LONG result) {
        if (first == ERROR_SUCCESS)
            first = result;
    };
    note(DeleteGone(servers.Get()));
    auto same = [](const Location& a, const Location& b) {
        return SameName(a.service, b.service) && SameName(a.server, b.server) && SameName(a.account, b.account);
    };
    for (CServiceEntry& service : m_services) {
        for (CAccountEntry& account : service.accounts) {
            if (!account.IsChanged())
                continue;
            const Location was{service.name, account.loadedServerName, account.loadedRecord.GetName()};
            const bool moved = account.stored && (!SameName(was.server, account.serverName) ||
                                                  !SameName(was.account, account.record.GetName()));
            rc = WriteAccount(servers.Get(), service.name, &account);
            if (rc != ERROR_SUCCESS) {
                // The account's name only: the record holds the password.
                Report(rc, "Error writing account " + std::string(account.record.GetName()) + " on " +
                               account.serverName);
                note(rc);
                continue;
            }
            account.Commit();
            if (moved) {
                const LONG gone = DeleteAccount(servers.Get(), was);
                note(gone);
                if (gone == ERROR_SUCCESS)
                    std::erase_if(m_stored, [&](const Location& l) { return same(l, was); });
            }
            const Location now{service.name, account.serverName, account.record.GetName()};
            if (std::none_of(m_stored.begin(), m_stored.end(), [&](const Location& l) { return same(l, now); }))
                m_stored.push_back(now);
        }
    }
    return first;
}

bool CServiceMap::Held(const Location& location) const
{
    for (const CServiceEntry& service : m_services) {
        if (!SameName(service.name, location.service))
            continue;
        for (const CAccountEntry& account : service.accounts) {
            if (account.stored && SameName(account.loadedServerName, location.server) &&
                SameName(account.loadedRecord.GetName(), location.account))
                return true;
        }
    }
    return false;
}

bool CServiceMap::WrittenTo(const Location& location) const
{
    for (const CServiceEntry& service : m_services) {
        if (!SameName(service.name, location.service))
            continue;
        for (const CAccountEntry& account : service.accounts) {
            if (account.IsChanged() && SameName(account.serverName, location.server) &&
                SameName(account.record.GetName(), location.account))
                return true;
        }
    }
    return false;
}

LONG CServiceMap::DeleteGone(HKEY servers)
{
    LONG first = ERROR_SUCCESS;
    std::vector<Location> kept;
    for (const Location& location : m_stored) {
        if (Held(location)) {
            kept.push_back(location);
            continue;
        }
        // An account written to the same place replaces it there.
        if (WrittenTo(location))
            continue;
        const LONG rc = DeleteAccount(servers, location);
        if (rc != ERROR_SUCCESS) {
            kept.push_back(location);
            if (first == ERROR_SUCCESS)
                first = rc;
        }
    }
    m_stored = std::move(kept);
    return first;
}

LONG CServiceMap::WriteAccount(HKEY servers, const std::string& service, CAccountEntry* account)
{
    RegistryKey serviceKey, serverKey;
    LONG rc = RegCreateKeyExA(servers, service.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              serviceKey.Out(), nullptr);
    if (rc == ERROR_SUCCESS)
        rc = RegCreateKeyExA(serviceKey.Get(), account->serverName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, serverKey.Out(), nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    CAccountRecord out = account->record;
    if (account->stored && !account->replaced) {
        // In place: the record as it is stored now, with what the user changed.
        RegistryKey loadedKey;
        CAccountRecord current;
        if (RegOpenKeyExA(serviceKey.Get(), account->loadedServerName.c_str(), 0, KEY_READ, loadedKey.Out()) ==
                ERROR_SUCCESS &&
            current.Read(loadedKey.Get(), account->loadedRecord.GetName())) {
            const CAccountRecord& loaded = account->loadedRecord;
            const CAccountRecord& wanted = account->record;
            out = current;
            out.SetName(wanted.GetName());
            if (wanted.IsEnabled() != loaded.IsEnabled()) {
                out.SetEnabled(wanted.IsEnabled() ? 1 : 0);
                // Switched on, an account starts its run of failures again: the failures that
                // had it switched off must not switch it off again at its next failed check.
                if (wanted.IsEnabled())
                    out.UpdateFailure(0);
            }
            if (std::strcmp(wanted.GetPassword(), loaded.GetPassword()) != 0)
                out.SetPassword(wanted.GetPassword());
        }
    }
    if (!out.Write(serverKey.Get()))
        return static_cast<LONG>(GetLastError());
    account->record = out;
    return ERROR_SUCCESS;
}

LONG CServiceMap::DeleteAccount(HKEY servers, const Location& location)
{
    const std::string path = location.service + "\\" + location.server;
    RegistryKey server;
    LONG rc = RegOpenKeyExA(servers, path.c_str(), 0, KEY_ALL_ACCESS, server.Out());
    if (rc == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS; // gone already
    if (rc == ERROR_SUCCESS) {
        rc = RegDeleteValueA(server.Get(), location.account.c_str());
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    }
    DWORD subkeys = 1, values = 1;
    if (rc == ERROR_SUCCESS &&
        RegQueryInfoKeyA(server.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS &&
        subkeys == 0 && values == 0) {
        server.Close();
        RegistryKey serviceKey;
        if (RegOpenKeyExA(servers, location.service.c_str(), 0, KEY_ALL_ACCESS, serviceKey.Out()) == ERROR_SUCCESS)
            rc = RegDeleteKeyA(serviceKey.Get(), location.server.c_str());
    }
    if (rc != ERROR_SUCCESS)
        Report(rc, "Error deleting account " + location.account + " on " + location.server);
    return rc;
}

bool CServiceMap::HasChanges() const
{
    for (const CServiceEntry& service : m_services) {
        for (const CAccountEntry& account : service.accounts) {
            if (account.IsChanged())
                return true;
        }
    }
    return std::any_of(m_stored.begin(), m_stored.end(), [this](const Location& l) { return !Held(l); });
}

void CServiceMap::CommitAll()
{
    m_stored.clear();
    for (CServiceEntry& service : m_services) {
        for (CAccountEntry& account : service.accounts) {
            account.Commit();
            m_stored.push_back({service.name, account.serverName, account.record.GetName()});
        }
    }
}

CServiceEntry* CServiceMap::FindService(const std::string& name)
{
    for (CServiceEntry& service : m_services) {
        if (strcasecmp(service.name.c_str(), name.c_str()) == 0)
            return &service;
    }
    return nullptr;
}

bool CServiceMap::Append(const std::string& serviceName, const CAccountEntry& account)
{
    CServiceEntry* service = FindService(serviceName);
    if (!service)
        return false;
    service->accounts.push_back(account);
    return true;
}

} // namespace qv::console
