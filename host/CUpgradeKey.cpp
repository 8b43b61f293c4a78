#include "host/CUpgradeKey.h"

#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstring>

using qv::upgrade::EqualNoCase;

namespace {

// The GlobalInfo names taken into the key, and the value each goes to ("" is the default value).
struct GlobalName {
    const char* name;
    const char* value;
};
constexpr GlobalName kGlobalNames[] = {
    {"Description", ""}, {"IniUrl", "IniUrl"}, {"BaseUrl", "BaseUrl"}, {"WebSetupUrl", "WebSetupUrl"}};

HKEY CreateKey(HKEY parent, const char* path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

CUpgradeKey::CUpgradeKey() = default;

CUpgradeKey::~CUpgradeKey()
{
    if (m_upgradeKey)
        RegCloseKey(m_upgradeKey);
    if (m_productKey)
        RegCloseKey(m_productKey);
}

bool CUpgradeKey::Open()
{
    if (!m_productKey)
        m_productKey = CreateKey(HKEY_LOCAL_MACHINE, qv::kProductKeyPath);
    if (m_productKey && !m_upgradeKey)
        m_upgradeKey = CreateKey(m_productKey, "Upgrade");
    return m_upgradeKey != nullptr;
}

bool CUpgradeKey::GetString(const char* name, std::string* value)
{
    if (!Open())
        return false;
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExA(m_upgradeKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::string bytes(size, '\0');
    if (RegQueryValueExA(m_upgradeKey, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    bytes.resize(std::min<std::size_t>(size, bytes.size()));
    bytes.resize(std::strlen(bytes.c_str()));
    if (bytes.empty())
        return false;
    *value = std::move(bytes);
    return true;
}

bool CUpgradeKey::SetString(const char* name, const std::string& value)
{
    return Open() && RegSetValueExA(m_upgradeKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

DWORD CUpgradeKey::GetDword(const char* name)
{
    DWORD type = REG_NONE, value = 0, size = sizeof value;
    if (!Open() || RegQueryValueExA(m_upgradeKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                       ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 0;
    return value;
}

bool CUpgradeKey::GetFileTime(const char* name, std::uint64_t* fileTime)
{
    DWORD type = REG_NONE, size = sizeof *fileTime;
    std::uint64_t value = 0;
    if (!Open() || RegQueryValueExA(m_upgradeKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                       ERROR_SUCCESS ||
        type != REG_BINARY || size != sizeof value)
        return false;
    *fileTime = value;
    return true;
}

bool CUpgradeKey::SetFileTime(const char* name, std::uint64_t fileTime)
{
    return Open() && RegSetValueExA(m_upgradeKey, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&fileTime),
                                    sizeof fileTime) == ERROR_SUCCESS;
}

bool CUpgradeKey::DeleteValue(const char* name)
{
    if (!Open())
        return false;
    LONG rc = RegDeleteValueA(m_upgradeKey, name);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

bool CUpgradeKey::CopyGlobalInfo(const std::vector<qv::upgrade::ProfileFile::Entry>& lines,
                                 std::vector<std::string>* refused)
{
    bool ok = true;
    for (const auto& [name, value] : lines) {
        const GlobalName* target = nullptr;
        for (const GlobalName& known : kGlobalNames) {
            if (EqualNoCase(name, known.name))
                target = &known;
        }
        if (!target)
            refused->push_back(name);
        else if (!SetString(target->value, value))
            ok = false;
    }
    return ok;
}

std::string CUpgradeKey::GetPublicKeyPath()
{
    const std::string& folder = GetInstallFolder();
    std::string path;
    if (!GetString("PublicKeyFile", &path))
        return CInstallFolder::JoinPath(folder, kDefaultPublicKeyFile);
    // A setting can be written by more hands than the installation folder: a key file it may put
    // anywhere would be no pinned key.
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string inFolder = CInstallFolder::JoinPath(folder, name);
    if (folder.empty() || name.empty() || name == "." || name == ".." || (path != name && path != inFolder))
        return {};
    return inFolder;
}
