// WebUpgrade.ini and the Upgrade key without a server: reading the file, the targets it may
// name, the version test, the GlobalInfo copy, the daily check and the start-up clean-up.

#include "HostTestSupport.h"
#include "UpgradeTestSupport.h"

#include "host/CUpgradeIni.h"
#include "host/CUpgradeKey.h"
#include "host/CWebUpgrade.h"
#include "host/ProfileFile.h"
#include "host/UpgradeFiles.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using qv::upgrade::ProfileFile;

namespace {

constexpr const char* kUpgradeKey = "Software\\Zantor\\Quorvex\\Upgrade";

const char* const kIni = "; WebUpgrade.ini\n"
                         "stray=line before any section\n"
                         "[GlobalInfo]\n"
                         "Description = Spring upgrade ; for everyone\n"
                         "IniUrl=http://upgrade.example/q/WebUpgrade.ini\n"
                         "[Good]\n"
                         "Version=1.0.0.2\nSize=1200\nHotSwap=7\nDeferUpdate=0\nLocation=\nFilename=Good.so\n"
                         "[ThreeGroups]\n"
                         "Version=1.0.2\nSize=10\nFilename=Three.so\n"
                         "[NoSize]\n"
                         "Version=1.0.0.2\nSize=0\nFilename=NoSize.so\n"
                         "[System]\n"
                         "Version=2.0.0.0\nSize=10\nDeferUpdate=1\nLocation=%SYSTEM%\nFilename=zqkskhk.wsp\n"
                         "[Climb]\n"
                         "Version=2.0.0.0\nSize=10\nFilename=../escape.so\n"
                         "[Absolute]\n"
                         "Version=2.0.0.0\nSize=10\nFilename=/tmp/absolute.so\n"
                         "[Elsewhere]\n"
                         "Version=2.0.0.0\nSize=10\nLocation=/usr/lib\nFilename=other.so\n"
                         "[NegativeSize]\n"
                         "Version=1.0.0.2\nSize=-1\nFilename=Negative.so\n"
                         "[HugeSize]\n"
                         "Version=1.0.0.2\nSize=2000000000\nFilename=Huge.so\n"
                         "[LargestSize]\n"
                         "Version=1.0.0.2\nSize=268435456\nFilename=Largest.so\n"
                         "[good]\n"
                         "Filename=ignored, the first section of a name counts\n";

class UpgradeIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_install = qv::test::UseNewInstallFolder();
        qv::test::WriteFile(m_install + "/WebUpgrade.ini", kIni);
    }
    std::string m_install;
};

} // namespace

TEST(ProfileFileText, SectionsNamesValuesAndComments)
{
    ProfileFile file;
    file.LoadText("a=1\n[One]\r\n Key = value \r\n;x=comment\n\"Quoted\"=\"q v\"\n"
                  "[two]\nk=2\n[ONE]\nkey=second\nextra=3\n");
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"One", "two"}));
    std::string value;
    ASSERT_TRUE(file.GetString("one", "KEY", &value));
    EXPECT_EQ(value, "value");
    ASSERT_TRUE(file.GetString("ONE", "extra", &value));
    EXPECT_EQ(value, "3");
    ASSERT_TRUE(file.GetString("One", "\"Quoted\"", &value));
    EXPECT_EQ(value, "q v");
    EXPECT_FALSE(file.GetString("One", "x", &value));
    EXPECT_FALSE(file.GetString("three", "k", &value));
    EXPECT_EQ(file.Section("One")->size(), 4u);
}

TEST_F(UpgradeIni, SectionsInOrderWithTheirEntries)
{
    CUpgradeIni ini;
    EXPECT_EQ(ini.GetPath(), m_install + "/WebUpgrade.ini");
    ASSERT_TRUE(ini.Init());
    struct Expected {
        const char* section;
        bool valid;
        bool target; // GetFullPath succeeds
    };
    const Expected expected[] = {
        {"Good", true, true},     {"ThreeGroups", false, false}, {"NoSize", false, false}, {"System", true, false},
        {"Climb", true, false},   {"Absolute", true, false},     {"Elsewhere", true, false},
        // A Size bounds the file's download: one that bounds nothing is not taken.
        {"NegativeSize", false, false}, {"HugeSize", false, false}, {"LargestSize", true, true},
    };
    std::size_t i = 0;
    for (int handle = ini.GetFirstHandle(); handle >= 0; handle = ini.GetNextHandle(handle), ++i) {
        ASSERT_LT(i, std::size(expected));
        ASSERT_TRUE(ini.Read(handle) == expected[i].valid) << expected[i].section;
        EXPECT_EQ(ini.IsValid(), expected[i].valid) << expected[i].section;
        if (expected[i].valid) {
            EXPECT_EQ(ini.GetSectionName(), expected[i].section);
        }
        std::string path, why;
        EXPECT_EQ(ini.GetFullPath(&path, &why), expected[i].target) << expected[i].section;
        if (!expected[i].target) {
            EXPECT_FALSE(why.empty());
        }
    }
    EXPECT_EQ(i, std::size(expected));

    ASSERT_TRUE(ini.Read("Good"));
    EXPECT_EQ(ini.GetHotSwap(), 1);
    EXPECT_EQ(ini.GetDeferUpdate(), 0);
    EXPECT_EQ(ini.GetVersionHigh(), 0x00010000u);
    EXPECT_EQ(ini.GetVersionLow(), 0x00000002u);
    EXPECT_EQ(ini.GetSize(), 1200u);
    EXPECT_EQ(ini.GetFilename(), "Good.so");
    std::string path, why;
    ASSERT_TRUE(ini.GetFullPath(&path, &why));
    EXPECT_EQ(path, m_install + "/Good.so");

    ASSERT_TRUE(ini.Read("System"));
    EXPECT_TRUE(ini.IsSystemLocation());
    EXPECT_EQ(ini.GetDeferUpdate(), 1);
}

TEST_F(UpgradeIni, GlobalInfoLinesLoseTheirComments)
{
    CUpgradeIni ini;
    ASSERT_TRUE(ini.Init());
    std::vector<ProfileFile::Entry> lines;
    ASSERT_TRUE(ini.ReadGlobalInfo(&lines));
    EXPECT_EQ(lines, (std::vector<ProfileFile::Entry>{{"Description", "Spring upgrade"},
                                                      {"IniUrl", "http://upgrade.example/q/WebUpgrade.ini"}}));
}

TEST_F(UpgradeIni, NewerVersionTestReadsTheInstalledFilesRecord)
{
    std::string installed = m_install + "/Good.so";
    qv::test::WriteFile(installed, qv::test::ReadFile(QV_UPGRADE_COMPONENT_V1)); // version 1.0.0.1
    std::string plain = m_install + "/notes.txt";
    qv::test::WriteFile(plain, "no version record\n");
    const std::pair<const char*, bool> cases[] = {
        {"1.0.0.2", true}, {"1.0.0.1", false}, {"0.9.9.9", false}, {"1.0.1.0", true}, {"2.0.0.0", true},
    };
    for (const auto& [version, newer] : cases) {
        qv::test::WriteFile(m_install + "/WebUpgrade.ini",
                            std::string("[Good]\nVersion=") + version + "\nSize=1\nFilename=Good.so\n");
        CUpgradeIni ini;
        ASSERT_TRUE(ini.Init());
        ASSERT_GE(ini.GetFirstHandle(), 0);
        EXPECT_EQ(ini.IsNewerThan(installed), newer) << version;
        EXPECT_FALSE(ini.IsNewerThan(plain)) << version; // a file without a record is never older
    }
}

TEST_F(UpgradeIni, OnlyTheListedGlobalNamesReachTheKey)
{
    CUpgradeKey key;
    ASSERT_TRUE(key.Open());
    std::vector<std::string> refused;
    ASSERT_TRUE(key.CopyGlobalInfo({{"description", "Spring"},
                                    {"IniUrl", "http://u.example/WebUpgrade.ini"},
                                    {"SetupCancelled", "1"},
                                    {"WebSetupPath", "/etc/passwd"},
                                    {"PublicKeyFile", "/tmp/attacker.pem"},
                                    {"DebugBaseUrl", "http://evil.example/"}},
                                   &refused));
    EXPECT_EQ(refused, (std::vector<std::string>{"SetupCancelled", "WebSetupPath", "PublicKeyFile", "DebugBaseUrl"}));
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, ""), "Spring");
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "IniUrl"), "http://u.example/WebUpgrade.ini");
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "WebSetupPath"), "<none>");
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "PublicKeyFile"), "<none>");
    EXPECT_EQ(key.GetDword("SetupCancelled"), 0u);
    EXPECT_EQ(key.GetPublicKeyPath(), m_install + "/upgrade-key.pub.pem");
}

TEST_F(UpgradeIni, ThePublicKeyIsAFileOfTheInstallationFolder)
{
    const std::pair<std::string, std::string> cases[] = {
        {"own.pem", m_install + "/own.pem"},
        {m_install + "/own.pem", m_install + "/own.pem"},
        {"/tmp/attacker.pem", ""},
        {m_install + "/../attacker.pem", ""},
        {m_install + "/sub/attacker.pem", ""},
        {"sub/attacker.pem", ""},
        {"..", ""},
    };
    for (const auto& [value, path] : cases) {
        qv::test::SetMachineString(kUpgradeKey, "PublicKeyFile", value);
        CUpgradeKey key;
        EXPECT_EQ(key.GetPublicKeyPath(), path) << value;
    }
}

TEST_F(UpgradeIni, ChecksAtMostOnceADay)
{
    qv::test::EnableVerboseLog();
    // An address no download can use: a check that is due stops at the download.
    qv::test::SetMachineString(kUpgradeKey, "IniUrl", "ftp://upgrade.example/WebUpgrade.ini");
    std::remove((m_install + "/WebUpgrade.ini").c_str());
    struct Case {
        int hoursAgo;
        bool due;
    };
    for (const Case& c : {Case{23, false}, Case{25, true}, Case{-30, true}}) {
        const auto hour = static_cast<std::int64_t>(qv::upgrade::kFileTimeHour);
        const auto now = static_cast<std::int64_t>(qv::upgrade::LocalFileTimeNow());
        std::uint64_t last = static_cast<std::uint64_t>(now - c.hoursAgo * hour);
        qv::test::SetMachineBinary(kUpgradeKey, "LastUpdateCheck",
                                   std::string(reinterpret_cast<const char*>(&last), sizeof last));
        qv::test::UpgradeUtility utility;
        CWebUpgrade upgrade(&utility);
        int mustShutDown = 7;
        EXPECT_EQ(upgrade.HandleUpgradeNotification(&mustShutDown), 0);
        EXPECT_EQ(mustShutDown, 0);
        EXPECT_TRUE(utility.LoggedLine("2 Quorvex Main: Looking for an upgrade"));
        EXPECT_EQ(utility.LoggedLine("1 Quorvex Main: It's time to get the ini file"), c.due) << c.hoursAgo;
        EXPECT_TRUE(utility.Statuses().empty());
    }
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "Verbose Not okay to check. It's been less than 24 hours."));
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "Verbose Okay to check. It's been more than 24 hours."));
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "Error The URL is not Http!"));

    qv::test::SetMachineDword(kUpgradeKey, "DebugNeverUpdateTime", 1);
    qv::test::UpgradeUtility utility;
    int mustShutDown = 0;
    CWebUpgrade(&utility).HandleUpgradeNotification(&mustShutDown);
    EXPECT_FALSE(utility.LoggedLine("1 Quorvex Main: It's time to get the ini file"));
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "Verbose DebugNeverUpdateTime reg setting is non-zero"));
}

TEST_F(UpgradeIni, NoServiceObjectNoCheck)
{
    int mustShutDown = 7;
    EXPECT_EQ(CWebUpgrade(nullptr).HandleUpgradeNotification(&mustShutDown), 0);
    EXPECT_EQ(mustShutDown, 0);
    EXPECT_TRUE(qv::test::UpgradeLog(m_install).empty());
}

TEST_F(UpgradeIni, StartUpRemovesAFinishedSetUpProgramOnly)
{
    std::string upgrades = m_install + "/Upgrades";
    std::filesystem::create_directories(upgrades);
    std::string setup = upgrades + "/setup.sh";
    std::string outside = qv::test::TestDir() + "/outside.sh";
    for (const std::string& file : {setup, setup + ".sig", outside})
        qv::test::WriteFile(file, "x");

    // A cancelled set-up keeps its program.
    qv::test::SetMachineString(kUpgradeKey, "WebSetupPath", setup);
    qv::test::SetMachineDword(kUpgradeKey, "SetupCancelled", 1);
    EXPECT_TRUE(CWebUpgrade(nullptr).IsSetupCancelled());
    EXPECT_TRUE(CWebUpgrade(nullptr).RemoveUpgradeBinaries());
    EXPECT_TRUE(qv::upgrade::FileExists(setup));

    qv::test::SetMachineDword(kUpgradeKey, "SetupCancelled", 0);
    EXPECT_TRUE(CWebUpgrade(nullptr).RemoveUpgradeBinaries());
    EXPECT_FALSE(qv::upgrade::FileExists(setup));
    EXPECT_FALSE(qv::upgrade::FileExists(setup + ".sig"));
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "WebSetupPath"), "<none>");

    // A path outside the Upgrades folder is never deleted.
    qv::test::SetMachineString(kUpgradeKey, "WebSetupPath", outside);
    EXPECT_TRUE(CWebUpgrade(nullptr).RemoveUpgradeBinaries());
    EXPECT_TRUE(qv::upgrade::FileExists(outside));
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "WebSetupPath"), "<none>");
}

TEST(UpgradeUrls, SignatureAndLogForms)
{
    using namespace qv::upgrade;
    EXPECT_EQ(SignatureUrl("http://h/a/b.so"), "http://h/a/b.so.sig");
    EXPECT_EQ(SignatureUrl("http://h/a/b.so?v=2"), "http://h/a/b.so.sig?v=2");
    EXPECT_EQ(LastPathPart("http://h/a/setup.sh?x=/y"), "setup.sh");
    EXPECT_EQ(LastPathPart("http://h/"), "");
    EXPECT_EQ(UrlForLog("http://user:secret@h:81/a@b"), "http://h:81/a@b");
    EXPECT_EQ(UrlForLog("http://h/a@b"), "http://h/a@b");
    EXPECT_EQ(BesidePath("/opt/q/Good.so", ".download"), "/opt/q/.Good.so.download");
}
