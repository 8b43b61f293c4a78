#include "HostTestSupport.h"

#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv::test {

namespace {

void SetMachineValue(const char* keyPath, const char* name, DWORD type, const void* data, std::size_t size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace

std::string UseNewInstallFolder()
{
    std::string folder = MakeTempDir("install");
    SetMachineString(qv::kProductKeyPath, "Install Directory", folder);
    return folder;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void SetMachineString(const char* keyPath, const char* name, const std::string& value)
{
    SetMachineValue(keyPath, name, REG_SZ, value.c_str(), value.size() + 1);
}

void SetMachineDword(const char* keyPath, const char* name, unsigned value)
{
    DWORD dword = value;
    SetMachineValue(keyPath, name, REG_DWORD, &dword, sizeof dword);
}

void SetMachineBinary(const char* keyPath, const char* name, const std::string& bytes)
{
    SetMachineValue(keyPath, name, REG_BINARY, bytes.data(), bytes.size());
}

std::string MachineString(const char* keyPath, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "<none>";
    char value[1024] = {};
    DWORD size = sizeof value - 1, type = REG_NONE;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : "<none>";
}

} // namespace qv::test
