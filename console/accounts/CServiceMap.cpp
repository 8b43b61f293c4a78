#include "console/accounts/CServiceMap.h"

#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"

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
    m_pop3 = -1;
    RegistryKey servers;
    const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServersKey, 0, KEY_READ, servers.Out());
    if (rc != ERROR_SUCCESS) {
        Report(rc, std::string("Error Opening Key ") + kServersKey);
        return;
    }
    LoadServices(servers.Get());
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

LONG CServiceMap::Save() const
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
    for (const CServiceEntry& service : m_services) {
        rc = SaveService(servers.Get(), service);
        if (first == ERROR_SUCCESS)
            first = rc;
    }
    return first;
}

LONG CServiceMap::SaveService(HKEY servers, const CServiceEntry& service)
{
    RegistryKey key;
    LONG rc = RegCreateKeyExA(servers, service.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, key.Out(), nullptr);
    if (rc != ERROR_SUCCESS) {
        Report(rc, "Error Creating Key " + service.name);
        return rc;
    }
    // Every server key goes first, so that an account moved to another server (or deleted)
    // leaves nothing behind; without a clean slate the service is not rewritten.
    for (const std::string& serverName : SubkeyNames(key.Get())) {
        rc = RegDeleteTreeA(key.Get(), serverName.c_str());
        if (rc != ERROR_SUCCESS) {
            Report(rc, "Error deleting key " + serverName);
            return rc;
        }
    }
    LONG first = ERROR_SUCCESS;
    for (const CAccountEntry& account : service.accounts) {
        RegistryKey server;
        rc = RegCreateKeyExA(key.Get(), account.serverName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, server.Out(), nullptr);
        if (rc == ERROR_SUCCESS && !account.record.Write(server.Get()))
            rc = static_cast<LONG>(GetLastError());
        if (rc != ERROR_SUCCESS) {
            // The account's name only: the record holds the password.
            Report(rc, "Error writing account " + std::string(account.record.GetName()) + " on " +
                           account.serverName);
            if (first == ERROR_SUCCESS)
                first = rc;
        }
    }
    return first;
}

bool CServiceMap::HasChanges() const
{
    for (const CServiceEntry& service : m_services) {
        for (const CAccountEntry& account : service.accounts) {
            if (account.IsChanged())
                return true;
        }
    }
    return false;
}

void CServiceMap::CommitAll()
{
    for (CServiceEntry& service : m_services) {
        for (CAccountEntry& account : service.accounts)
            account.Commit();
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
