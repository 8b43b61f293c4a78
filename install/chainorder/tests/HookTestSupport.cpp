#include "install/chainorder/tests/HookTestSupport.h"

#include "install/chainorder/CHookLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace qv::test {
namespace {

// Files of the running test's own, so that no test sees the calls or the state of an earlier one.
std::string LogPath()
{
    return CaseDir() + "/hook-calls.log";
}

std::string StatePath()
{
    return CaseDir() + "/hook-installed";
}

} // namespace

std::string StandInHookPath()
{
    return QV_STANDIN_HOOK;
}

std::string StandInHookWithoutPutFirstPath()
{
    return QV_STANDIN_HOOK_WITHOUT_PUT_FIRST;
}

void ConfigureHookLibrary(const std::string& path)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, CHookLibrary::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, CHookLibrary::kSettingValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>(path.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::vector<std::string> UseHookFiles()
{
    setenv("QV_HOOK_LOG", LogPath().c_str(), 1);
    setenv("QV_HOOK_STATE", StatePath().c_str(), 1);
    return {"QV_HOOK_LOG=" + LogPath(), "QV_HOOK_STATE=" + StatePath()};
}

void SetHookInstalled(bool installed)
{
    if (installed)
        WriteFile(StatePath(), "");
    else
        std::filesystem::remove(StatePath());
}

bool HookInstalled()
{
    return std::filesystem::exists(StatePath());
}

std::vector<std::string> HookCalls()
{
    std::vector<std::string> calls;
    if (!std::filesystem::exists(LogPath()))
        return calls;
    std::istringstream lines(ReadFile(LogPath()));
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    return calls;
}

} // namespace qv::test
