// The whole round: the install step into a fresh folder, some use, then
// scripts/uninstall-quorvex.sh; what Quorvex made is gone and everything else is as it was.
#include "install/chainorder/tests/HookTestSupport.h"
#include "install/uninstall/tests/RelayWindowStandIn.h"
#include "install/uninstall/tests/UninstallTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using qv::test::ReadFile;
using qv::test::WriteFile;

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string OdbcIni()
{
    return qv::test::TestDir() + "/odbc.ini";
}

int RunScript(const std::string& script, const std::vector<std::string>& arguments, std::string* output)
{
    std::vector<std::string> argv{qv::test::SourceDir() + "/scripts/" + script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return qv::test::RunProgram(argv, {"ODBCINI=" + OdbcIni()}, output);
}

// The number of registered classes.
DWORD RegisteredClasses()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD subKeys = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return subKeys;
}

std::set<std::string> FolderNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The relay's window published in the runtime folder, as a relay that has run and closed leaves
// it: its lock file stays there.
void RunAndCloseTheRelay()
{
    HWND relay = qv::test::OpenRelayWindowStandIn();
    ASSERT_NE(relay, nullptr);
    DestroyWindow(relay);
}

// Installs into a new folder and uses it as the relay would.
std::string InstallAndUse(const std::string& name)
{
    const std::string folder = qv::test::TestDir() + "/" + name;
    WriteFile(OdbcIni(), qv::test::kForeignOdbcSection);
    std::string output;
    EXPECT_EQ(RunScript("install-quorvex.sh", {qv::test::BinDir(), folder}, &output), 0) << output;
    WriteFile(folder + "/Messages/Incoming/00001.msg", "Subject: a\r\n\r\nbody\r\n");
    WriteFile(folder + "/Messages/Body/~DBabc123.htm", "<p>part</p>");
    WriteFile(folder + "/Messages/UidList.dat", "uid\n");
    WriteFile(folder + "/Quorvex log.txt", "log\n");
    WriteFile(folder + "/WebUpgrade.ini", "[GlobalInfo]\n");
    fs::create_directories(folder + "/Upgrades/Backup");
    WriteFile(folder + "/Upgrades/Backup/libPopFetcher.so", "old");
    qv::test::SetString(HKEY_LOCAL_MACHINE, kRunKey, "ZQKSocketOrder", folder + "/ChainOrder -I");
    qv::test::SetString(HKEY_LOCAL_MACHINE, kRunKey, "Other", "other -x");
    qv::test::SetString(HKEY_LOCAL_MACHINE, "Software\\Other", "Kept", "yes");
    return folder;
}

} // namespace

TEST(UninstallScript, RemovesTheInstallationAndLeavesEverythingElse)
{
    const std::string folder = InstallAndUse("Quorvex Home");
    const std::string hosts = qv::test::TestDir() + "/hosts";
    WriteFile(hosts, qv::test::HostsWithSection());
    qv::test::SetString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", "HostsFile", hosts);
    WriteFile(folder + "/notes.txt", "the user's own");
    qv::test::ConfigureHookLibrary(qv::test::StandInHookPath());
    qv::test::UseHookFiles();
    qv::test::SetHookInstalled(true);
    ASSERT_TRUE(qv::test::KeyExists(HKEY_CLASSES_ROOT, "PopFetcher")) << "the install step registers the components";
    ASSERT_GT(RegisteredClasses(), 0u);
    ASSERT_NO_FATAL_FAILURE(RunAndCloseTheRelay());
    const std::string runtime = std::getenv("QUORVEX_RUNTIME_DIR");
    ASSERT_FALSE(FolderNames(runtime).empty());

    std::string output;
    ASSERT_EQ(RunScript("uninstall-quorvex.sh", {folder}, &output), 0) << output;

    EXPECT_EQ(FolderNames(folder), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(ReadFile(OdbcIni()), qv::test::kForeignOdbcSection);
    EXPECT_EQ(ReadFile(hosts), qv::test::kForeignHostsLine);
    EXPECT_FALSE(qv::test::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex"));
    EXPECT_FALSE(qv::test::KeyExists(HKEY_CLASSES_ROOT, "PopFetcher"));
    EXPECT_FALSE(qv::test::KeyExists(HKEY_CLASSES_ROOT, "CLSID")) << "left empty";
    EXPECT_FALSE(qv::test::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Zantor")) << "left empty";
    EXPECT_FALSE(qv::test::ValueExists(kRunKey, "ZQKSocketOrder"));
    EXPECT_TRUE(qv::test::ValueExists(kRunKey, "Other"));
    EXPECT_TRUE(qv::test::ValueExists("Software\\Other", "Kept"));
    EXPECT_TRUE(fs::exists(qv::registry::StorePath())) << "the store holds keys of others";
    // The runtime folder that QUORVEX_RUNTIME_DIR names stays, without the windows' lock files.
    EXPECT_TRUE(fs::is_directory(runtime));
    EXPECT_TRUE(FolderNames(runtime).empty());
    EXPECT_FALSE(qv::test::HookInstalled());
    EXPECT_EQ(qv::test::HookCalls(), (std::vector<std::string>{"IsHookInstalled", "UnInstallSocketHook"}));
}

// In the default places (QUORVEX_REGISTRY and QUORVEX_RUNTIME_DIR unset), with nothing else in
// the registry store: the store file, its lock files, its folder and the runtime folder go too.
TEST(UninstallScript, ARegistryStoreAndRuntimeFolderOfNothingElseGo)
{
    struct RestoreXdgRuntime {
        std::string value = std::getenv("XDG_RUNTIME_DIR");
        ~RestoreXdgRuntime() { setenv("XDG_RUNTIME_DIR", value.c_str(), 1); }
    } restore;
    const std::string runtime = qv::test::MakeTempDir("xdg-runtime");
    unsetenv("QUORVEX_REGISTRY");
    unsetenv("QUORVEX_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string store = qv::registry::ConfigFolder() + "/quorvex/registry.reg";
    ASSERT_EQ(qv::registry::StorePath(), store);
    const std::string folder = qv::test::TestDir() + "/Quorvex";
    std::string output;
    EXPECT_EQ(RunScript("install-quorvex.sh", {qv::test::BinDir(), folder}, &output), 0) << output;
    ASSERT_NO_FATAL_FAILURE(RunAndCloseTheRelay());
    ASSERT_TRUE(fs::exists(store));
    ASSERT_TRUE(fs::exists(store + ".lock"));
    ASSERT_TRUE(fs::exists(store + ".inuse"));
    ASSERT_FALSE(FolderNames(runtime + "/quorvex").empty());

    EXPECT_EQ(RunScript("uninstall-quorvex.sh", {folder}, &output), 0) << output;
    EXPECT_FALSE(fs::exists(qv::registry::ConfigFolder() + "/quorvex")) << ReadFile(store);
    EXPECT_FALSE(fs::exists(runtime + "/quorvex"));
}

TEST(UninstallScript, AFolderLeftEmptyIsRemovedWithTheHostsFileInIt)
{
    const std::string folder = InstallAndUse("Quorvex");
    WriteFile(folder + "/hosts", qv::test::kHostsSection); // the default hosts file, holding only the section

    std::string output;
    ASSERT_EQ(RunScript("uninstall-quorvex.sh", {folder}, &output), 0) << output;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(ReadFile(OdbcIni()), qv::test::kForeignOdbcSection);
}

TEST(UninstallScript, RefusesWhileTheRelayRunsAndRemovesNothing)
{
    const std::string folder = InstallAndUse("Quorvex");
    HWND relay = qv::test::OpenRelayWindowStandIn();
    ASSERT_NE(relay, nullptr);
    const std::set<std::string> before = FolderNames(folder);
    const std::string odbcBefore = ReadFile(OdbcIni());

    std::string output;
    EXPECT_EQ(RunScript("uninstall-quorvex.sh", {folder}, &output), 1) << output;
    EXPECT_NE(output.find("Cannot uninstall Quorvex while it is running."), std::string::npos) << output;
    EXPECT_NE(output.find("stop it first with " + folder + "/qvctl close"), std::string::npos) << output;
    EXPECT_EQ(FolderNames(folder), before);
    EXPECT_TRUE(fs::exists(folder + "/Messages/Incoming/00001.msg"));
    EXPECT_TRUE(qv::test::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex"));
    EXPECT_TRUE(qv::test::KeyExists(HKEY_CLASSES_ROOT, "PopFetcher"));
    EXPECT_EQ(ReadFile(OdbcIni()), odbcBefore);
    DestroyWindow(relay);
}

TEST(UninstallScript, AFolderThatIsNotTheInstallationIsRefused)
{
    const std::string folder = InstallAndUse("Quorvex");
    const std::string other = qv::test::MakeTempDir("other");
    fs::create_symlink(folder + "/qvuninstall", other + "/qvuninstall");

    std::string output;
    EXPECT_EQ(RunScript("uninstall-quorvex.sh", {other}, &output), 2) << output;
    EXPECT_TRUE(qv::test::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex"));
    EXPECT_TRUE(fs::exists(folder + "/Messages/Incoming/00001.msg"));
}
