// UninstInitialize and UninstUnInitialize, called in this process as the uninstaller calls them.
#include "install/chainorder/tests/HookTestSupport.h"
#include "install/uninstall/UninstallExports.h"
#include "install/uninstall/tests/RelayWindowStandIn.h"
#include "install/uninstall/tests/UninstallTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace qv::test;
using Calls = std::vector<std::string>;

namespace {

constexpr const char* kProductKey = "Software\\Zantor\\Quorvex";
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// What the uninstall leaves of everything but the installation folder's message files.
void ExpectEverythingOutsideTheFolderRemoved(const UsedInstallation& in)
{
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
    EXPECT_TRUE(ValueExists("Software\\Zantor\\Other", "Kept"));
    EXPECT_FALSE(ValueExists(kRunKey, "ZQKSocketOrder"));
    EXPECT_TRUE(ValueExists(kRunKey, "Other"));
    EXPECT_EQ(ReadFile(in.odbcIni), std::string(kForeignOdbcSection));
    EXPECT_EQ(ReadFile(in.hostsFile), std::string(kForeignHostsLine));
    EXPECT_FALSE(HookInstalled());
    EXPECT_EQ(HookCalls(), (Calls{"IsHookInstalled", "UnInstallSocketHook"}));
}

} // namespace

TEST(Uninstall, RemovesWhatQuorvexMadeAndNothingElse)
{
    const UsedInstallation in = MakeUsedInstallation();
    EXPECT_EQ(UninstInitialize(nullptr), 0);

    EXPECT_FALSE(fs::exists(in.folder + "/Messages"));
    for (const char* name : {"Quorvex log.txt", "upgrade.msg", "Quorvex.ldb"})
        EXPECT_FALSE(fs::exists(in.folder + "/" + name)) << name;
    for (const char* name : {"quorvex.db", "notes.txt"})
        EXPECT_EQ(ReadFile(in.folder + "/" + name), name);
    ExpectEverythingOutsideTheFolderRemoved(in);
}

TEST(Uninstall, RefusesWhileTheHostRuns)
{
    const UsedInstallation in = MakeUsedInstallation();
    HWND host = OpenRelayWindowStandIn();
    ASSERT_NE(host, nullptr);
    std::string caption, text;
    qv::resources::SetMessageBoxLogger([&](const std::string& c, const std::string& t) {
        caption = c;
        text = t;
    });

    EXPECT_EQ(UninstInitialize(nullptr), -1);
    qv::resources::SetMessageBoxLogger({}); // it refers to this test's variables
    EXPECT_EQ(caption, "Cannot Uninstall");
    EXPECT_EQ(text, "Cannot uninstall Quorvex while it is running. Please shut it down and try again.");
    EXPECT_TRUE(fs::exists(in.folder + "/Messages/Incoming/00001.msg"));
    EXPECT_TRUE(fs::exists(in.folder + "/Quorvex log.txt"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
    EXPECT_TRUE(ValueExists(kRunKey, "ZQKSocketOrder"));
    EXPECT_EQ(ReadFile(in.odbcIni), OdbcIniWithDataSource(in.folder));
    EXPECT_EQ(ReadFile(in.hostsFile), HostsWithSection());
    EXPECT_TRUE(HookInstalled());
    EXPECT_TRUE(HookCalls().empty());
    DestroyWindow(host);
}

TEST(Uninstall, WithoutInstallDirectoryNoFileIsDeletedButTheRestGoes)
{
    const UsedInstallation in = MakeUsedInstallation(false);
    EXPECT_EQ(UninstInitialize(nullptr), 0);
    EXPECT_TRUE(fs::exists(in.folder + "/Messages/Incoming/00001.msg"));
    EXPECT_TRUE(fs::exists(in.folder + "/Messages/UidList.dat"));
    EXPECT_TRUE(fs::exists(in.folder + "/Quorvex log.txt"));
    ExpectEverythingOutsideTheFolderRemoved(in);
}

TEST(Uninstall, AMissingMessageFolderIsSkippedAndTheOthersStillGo)
{
    const UsedInstallation in = MakeUsedInstallation();
    fs::remove_all(in.folder + "/Messages/Body");
    EXPECT_EQ(UninstInitialize(nullptr), 0);
    EXPECT_FALSE(fs::exists(in.folder + "/Messages"));
    EXPECT_FALSE(fs::exists(in.folder + "/Quorvex log.txt"));
}

TEST(Uninstall, OnlyFilesAreDeletedAndLinksAreNotFollowed)
{
    const UsedInstallation in = MakeUsedInstallation();
    // Incoming is a link to a folder elsewhere, and Body holds a folder of the user's.
    const std::string elsewhere = MakeTempDir("elsewhere");
    WriteFile(elsewhere + "/precious", "keep");
    fs::remove_all(in.folder + "/Messages/Incoming");
    fs::create_directory_symlink(elsewhere, in.folder + "/Messages/Incoming");
    fs::create_directories(in.folder + "/Messages/Body/mine");
    WriteFile(in.folder + "/Messages/Body/mine/file", "mine");

    EXPECT_EQ(UninstInitialize(nullptr), 0);
    EXPECT_EQ(ReadFile(elsewhere + "/precious"), "keep");
    EXPECT_FALSE(fs::exists(in.folder + "/Messages/Incoming")); // the link itself is gone
    EXPECT_EQ(ReadFile(in.folder + "/Messages/Body/mine/file"), "mine");
    EXPECT_FALSE(fs::exists(in.folder + "/Messages/Body/~DBabc123.txt"));
    EXPECT_FALSE(fs::exists(in.folder + "/Messages/UidList.dat"));
}

TEST(Uninstall, AHookThatIsNotInstalledIsOnlyAskedAbout)
{
    MakeUsedInstallation();
    SetHookInstalled(false);
    EXPECT_EQ(UninstInitialize(nullptr), 0);
    EXPECT_EQ(HookCalls(), (Calls{"IsHookInstalled"}));
}

TEST(Uninstall, WithoutTheHookLibraryTheRestIsStillRemoved)
{
    const UsedInstallation in = MakeUsedInstallation();
    ConfigureHookLibrary(TestDir() + "/missing/libSnarewell.so");
    EXPECT_EQ(UninstInitialize(nullptr), 0);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
    EXPECT_EQ(ReadFile(in.hostsFile), std::string(kForeignHostsLine));
    EXPECT_TRUE(HookCalls().empty());
}

TEST(Uninstall, UnInitializeDoesNothingAndAnswersOne)
{
    const UsedInstallation in = MakeUsedInstallation();
    EXPECT_EQ(UninstUnInitialize(), 1);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
    EXPECT_TRUE(fs::exists(in.folder + "/Messages"));
}
