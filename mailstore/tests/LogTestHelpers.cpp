#include "LogTestHelpers.h"

#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace logtest {

namespace {

HKEY ProductKey()
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

void Set(const char* name, DWORD type, const BYTE* data, DWORD size)
{
    HKEY key = ProductKey();
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, data, size), ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace

void SetString(const char* name, const std::string& value)
{
    Set(name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
}

void SetDword(const char* name, DWORD value)
{
    Set(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void SetBinary(const char* name, const std::vector<BYTE>& bytes)
{
    Set(name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void DeleteValue(const char* name)
{
    HKEY key = ProductKey();
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

std::string MakeInstallFolder()
{
    std::string folder = qv::test::MakeTempDir("install");
    SetString("Install Directory", folder);
    return folder;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    if (!std::filesystem::exists(path))
        return lines;
    std::string content = qv::test::ReadFile(path);
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "line without LF at the end of " << path;
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        if (lines.back().ends_with('\r'))
            ADD_FAILURE() << "line ending in CR LF in " << path << ": " << lines.back();
        start = end + 1;
    }
    return lines;
}

std::string Stamp(long long epochSeconds)
{
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return text;
}

} // namespace logtest
