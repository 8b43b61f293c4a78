// SetupAssist's exports, as the installer calls them.
#include "install/setupassist/ComboBox.h"
#include "install/setupassist/ComboBoxWindow.h"
#include "install/setupassist/KernelVersion.h"
#include "install/setupassist/SetupAssist.h"
#include "install/uninstall/tests/RelayWindowStandIn.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/window/Window.h"

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <sys/utsname.h>

namespace {

void App()
{
    static int argc = 1;
    static char name[] = "setupassist_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv); // for the rest of the process
}

std::vector<std::string> Items(const QComboBox& combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(combo.itemText(i).toStdString());
    return items;
}

// The message boxes shown, as "caption: text".
struct BoxLog {
    BoxLog()
    {
        qv::resources::SetMessageBoxLogger(
            [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
    }
    ~BoxLog() { qv::resources::SetMessageBoxLogger({}); }
    std::vector<std::string> boxes;
};

void SetValue(const char* keyPath, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string ReadString(const char* keyPath, const char* name)
{
    char buffer[256] = {};
    return GetSzFromReg(HKEY_LOCAL_MACHINE, keyPath, name, buffer, sizeof buffer) ? buffer : "<none>";
}

} // namespace

TEST(SetupAssistLists, TheCountryListEndsWithOtherAndSelectsTheUnitedStates)
{
    App();
    QComboBox combo;
    HWND window = qv::setup::ComboBoxWindow(&combo);
    ASSERT_NE(window, nullptr);
    BoxLog log;
    EXPECT_EQ(LoadCountryCombo(window), 1);
    const auto items = Items(combo);
    ASSERT_EQ(items.size(), 40u);
    EXPECT_EQ(items.front(), "United States");
    EXPECT_EQ(items[1], "Argentina");
    EXPECT_EQ(items[38], "United Kingdom");
    EXPECT_EQ(items.back(), "<other>");
    EXPECT_EQ(combo.currentText().toStdString(), "United States");
    EXPECT_TRUE(log.boxes.empty());
    DestroyWindow(window);
}

TEST(SetupAssistLists, TheAccessListSelectsWork)
{
    App();
    QComboBox combo;
    HWND window = qv::setup::ComboBoxWindow(&combo);
    EXPECT_EQ(LoadAccessCombo(window), 1);
    EXPECT_EQ(Items(combo), (std::vector<std::string>{"Home", "Work", "Mobile", "School", "Other"}));
    EXPECT_EQ(combo.currentText().toStdString(), "Work");
}

TEST(SetupAssistLists, AListWithoutRoomForTheLastItemWarnsAndAnswersZero)
{
    App();
    QComboBox countries;
    countries.setMaxCount(39); // every country fits, "<other>" does not
    QComboBox access;
    access.setMaxCount(2); // an earlier failure is not noticed; the last one is
    BoxLog log;
    EXPECT_EQ(LoadCountryCombo(qv::setup::ComboBoxWindow(&countries)), 0);
    EXPECT_EQ(LoadAccessCombo(qv::setup::ComboBoxWindow(&access)), 0);
    EXPECT_EQ(log.boxes, (std::vector<std::string>{"SetupAssist Message: Could not add string to combo box",
                                                   "SetupAssist Message: Could not add string to access list"}));
    EXPECT_EQ(countries.count(), 39);
    EXPECT_EQ(Items(access), (std::vector<std::string>{"Home", "Work"}));
}

TEST(SetupAssistLists, TheWindowGoesWithItsComboBox)
{
    App();
    auto combo = std::make_unique<QComboBox>();
    HWND window = qv::setup::ComboBoxWindow(combo.get());
    EXPECT_TRUE(IsWindow(window));
    combo.reset();
    EXPECT_FALSE(IsWindow(window));
}

TEST(SetupAssistRegistry, StringsAreReadOnlyWhenTheyAreStrings)
{
    const char path[] = "C:/Quorvex";
    SetValue("SOFTWARE\\Zantor\\Quorvex\\2.0", "Path", REG_SZ, path, sizeof path);
    const DWORD number = 7;
    SetValue("SOFTWARE\\Zantor\\Quorvex\\2.0", "Number", REG_DWORD, &number, sizeof number);
    SetValue("SOFTWARE\\Zantor\\Quorvex\\2.0", "Unended", REG_SZ, "abcd", 4);

    char buffer[200];
    EXPECT_EQ(QuorvexRegistry(buffer), 1);
    EXPECT_STREQ(buffer, "C:/Quorvex");
    EXPECT_EQ(GetSzFromReg(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zantor\\Quorvex\\2.0", "Number", buffer, sizeof buffer), 0);
    EXPECT_EQ(GetSzFromReg(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zantor\\Quorvex\\2.0", "Missing", buffer, sizeof buffer), 0);
    EXPECT_EQ(GetSzFromReg(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zantor\\NoKey", "Path", buffer, sizeof buffer), 0);
    // Too small for the value, or filled to the last byte without a terminator: no string.
    EXPECT_EQ(GetSzFromReg(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zantor\\Quorvex\\2.0", "Path", buffer, 5), 0);
    EXPECT_EQ(GetSzFromReg(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zantor\\Quorvex\\2.0", "Unended", buffer, 4), 0);
    EXPECT_EQ(GetSzFromReg(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zantor\\Quorvex\\2.0", "Unended", buffer, 5), 1);
    EXPECT_STREQ(buffer, "abcd");
}

TEST(SetupAssistRegistry, QuorvexRegistryWithoutTheValueAnswersZero)
{
    char buffer[200] = "untouched";
    EXPECT_EQ(QuorvexRegistry(buffer), 0);
}

TEST(SetupAssistRegistry, UserInfoIsWrittenOnlyIntoAnExistingKey)
{
    EXPECT_EQ(SetRegistryString("User", "Ann Smith"), 0);
    EXPECT_EQ(ReadString("SOFTWARE\\Zantor\\Quorvex\\UserInfo", "User"), "<none>");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zantor\\Quorvex\\UserInfo", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);

    SetValue("SOFTWARE\\Zantor\\Quorvex\\UserInfo", "Company", REG_SZ, "Zantor", 7);
    EXPECT_EQ(SetRegistryString("User", "Ann Smith"), 1);
    EXPECT_EQ(ReadString("SOFTWARE\\Zantor\\Quorvex\\UserInfo", "User"), "Ann Smith");
}

TEST(SetupAssistRegistry, RunOnceIsWrittenOnlyIntoAnExistingKey)
{
    const char* runOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    EXPECT_EQ(SetRunOnce("QuorvexSetup", "/opt/quorvex/ChainOrder -I"), 0);
    SetValue(runOnce, "Other", REG_SZ, "x", 2);
    EXPECT_EQ(SetRunOnce("QuorvexSetup", "/opt/quorvex/ChainOrder -I"), 1);
    EXPECT_EQ(ReadString(runOnce, "QuorvexSetup"), "/opt/quorvex/ChainOrder -I");
}

TEST(SetupAssistSystem, FreeDiskSpaceOfAFolderAndOfOneNotMadeYet)
{
    DWORD bytes = 12345;
    ASSERT_NE(GetDiskFree(qv::test::TestDir().c_str(), &bytes), 0);
    EXPECT_GT(bytes, 0u);
    DWORD later = 0;
    ASSERT_NE(GetDiskFree((qv::test::TestDir() + "/not/made/yet").c_str(), &later), 0);
    EXPECT_GT(later, 0u);

    bytes = 12345;
    EXPECT_EQ(GetDiskFree("", &bytes), 0);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(GetDiskFree(nullptr, &bytes), 0);
    EXPECT_EQ(GetDiskFree("/", nullptr), 0);
}

TEST(SetupAssistSystem, KernelReleasesGiveMajorMinorAndBuild)
{
    const struct {
        const char* release;
        bool ok;
        long major, minor, build;
    } cases[] = {
        {"6.1.0-18-amd64", true, 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", true, 5, 15, 153},
        {"6.8", true, 6, 8, 0},
        {"4", true, 4, 0, 0},
        {"3.10.", true, 3, 10, 0},
        {"", false, 0, 0, 0},
        {"v6.1", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        qv::setup::KernelVersion v;
        EXPECT_EQ(qv::setup::ParseKernelRelease(c.release, &v), c.ok) << c.release;
        EXPECT_EQ(v.major, c.major) << c.release;
        EXPECT_EQ(v.minor, c.minor) << c.release;
        EXPECT_EQ(v.build, c.build) << c.release;
    }
}

TEST(SetupAssistSystem, TheVersionExportsWriteTheRunningKernelsNumbers)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    qv::setup::KernelVersion expected;
    ASSERT_TRUE(qv::setup::ParseKernelRelease(names.release, &expected));
    char major[12] = {}, minor[12] = {}, build[12] = {};
    EXPECT_EQ(GetOSMajor(major), 1);
    EXPECT_EQ(GetOSMinor(minor), 1);
    EXPECT_EQ(GetOSBuildNumber(build), 1);
    EXPECT_EQ(std::string(major), std::to_string(expected.major));
    EXPECT_EQ(std::string(minor), std::to_string(expected.minor));
    EXPECT_EQ(std::string(build), std::to_string(expected.build));
}

TEST(SetupAssistSystem, CheckIfRunningFindsTheRelaysWindow)
{
    EXPECT_EQ(CheckIfRunning(), 0);
    HWND relay = qv::test::OpenRelayWindowStandIn();
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(CheckIfRunning(), 1);
    DestroyWindow(relay);
    EXPECT_EQ(CheckIfRunning(), 0);
}
