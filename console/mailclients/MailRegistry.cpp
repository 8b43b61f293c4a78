#include "console/mailclients/MailRegistry.h"

#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"

namespace qv::console {

std::string ReadRegString(HKEY root, const std::string& subkey, const char* valueName, DWORD size)
{
    std::string buffer(size, '\0');
    RegReadString(root, subkey.c_str(), valueName, buffer.data(), size, false);
    return buffer.c_str();
}

namespace {

// Appends the names of key's subkeys to names; failures of the walk throw.
void WalkSubkeys(HKEY key, std::vector<std::string>& names)
{
    for (DWORD index = 0;; ++index) {
        char name[kMailValueSize];
        DWORD length = sizeof name;
        try {
            RegEnumKeyChecked(key, index, name, &length);
        } catch (const CRegistryException& error) {
            if (error.GetCode() == ERROR_NO_MORE_ITEMS)
                return;
            throw;
        }
        names.emplace_back(name, length);
    }
}

} // namespace

std::vector<std::string> ReadSubkeyNames(HKEY root, const std::string& subkey)
{
    RegistryKey key;
    RegOpenKeyChecked(root, subkey.c_str(), KEY_ENUMERATE_SUB_KEYS, key.Out());
    std::vector<std::string> names;
    WalkSubkeys(key.Get(), names);
    return names;
}

std::vector<std::string> ReadSubkeyNamesReported(HKEY root, const std::string& subkey)
{
    RegistryKey key;
    RegOpenKeyChecked(root, subkey.c_str(), KEY_ENUMERATE_SUB_KEYS, key.Out());
    std::vector<std::string> names;
    try {
        WalkSubkeys(key.Get(), names);
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
    }
    return names;
}

bool IsNotFound(const CRegistryException& error)
{
    return error.GetCode() == ERROR_FILE_NOT_FOUND;
}

void ReportUnlessNotFound(const CRegistryException& error)
{
    if (!IsNotFound(error))
        ReportRegistryError(error);
}

std::string ProgramImageKey(const std::string& programName)
{
    return std::string(kApplicationsKey) + "\\" + programName;
}

std::string UsersImageKey(const std::string& programName)
{
    return ProgramImageKey(programName) + "\\Users";
}

bool IsUsableProfileKey(const std::string& profileKey)
{
    return !profileKey.empty() && profileKey.find_first_of("\\\r\n") == std::string::npos;
}

std::string UserImageKey(const std::string& programName, const std::string& profileKey)
{
    return UsersImageKey(programName) + "\\" + profileKey;
}

} // namespace qv::console
