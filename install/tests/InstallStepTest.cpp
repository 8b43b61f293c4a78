// The install step, run as a user runs it: into a fresh folder, then again over it.
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string InstallDirectoryValue()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char value[4096] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(key, "Install Directory", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : "<no value>";
}

// A REG_SZ value's text; "" when it cannot be read.
std::string TextValue(HKEY root, const std::string& keyName, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "";
    char value[4096] = {};
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : "";
}

int RunInstall(const std::string& target, std::string* output)
{
    const std::string odbcIni = qv::test::TestDir() + "/odbc.ini";
    return qv::test::RunProgram({qv::test::SourceDir() + "/scripts/install-quorvex.sh", qv::test::BinDir(), target},
                                {"ODBCINI=" + odbcIni}, output);
}

} // namespace

TEST(InstallStep, MakesTheFoldersCopiesTheProgramsAndNamesTheFolder)
{
    const std::string target = qv::test::TestDir() + "/Quorvex Home";
    std::string output;
    ASSERT_EQ(RunInstall(target, &output), 0) << output;

    EXPECT_TRUE(fs::is_directory(target + "/Messages/Incoming"));
    EXPECT_TRUE(fs::is_directory(target + "/Messages/Body"));
    EXPECT_TRUE(fs::exists(target + "/qvregedit"));
    EXPECT_TRUE(fs::exists(target + "/regsvr"));
    EXPECT_TRUE(fs::exists(target + "/libQuorvexPlatform.so"));
    EXPECT_EQ(InstallDirectoryValue(), target);
}

TEST(InstallStep, RunningItTwiceKeepsStoredMailAndSettings)
{
    const std::string target = qv::test::TestDir() + "/twice";
    std::string output;
    ASSERT_EQ(RunInstall(target, &output), 0) << output;
    qv::test::WriteFile(target + "/Messages/Incoming/12345", "Subject: kept\r\n\r\nbody\r\n.\r\n");

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD delay = 45;
    ASSERT_EQ(RegSetValueExA(key, "StartupDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&delay), sizeof delay),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RunInstall(target, &output), 0) << output;
    EXPECT_EQ(qv::test::ReadFile(target + "/Messages/Incoming/12345"), "Subject: kept\r\n\r\nbody\r\n.\r\n");

    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "StartupDelay", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(value, 45u);
}

TEST(InstallStep, RegistersEveryWebMailServiceThatWasBuilt)
{
    ASSERT_TRUE(fs::exists(qv::test::BinDir() + "/libKestrel.so")) << "the web-mail plug-ins are built first";
    const std::string target = qv::test::TestDir() + "/webmail";
    std::string output;
    ASSERT_EQ(RunInstall(target, &output), 0) << output;

    for (const std::string service : {"Kestrel", "Osprey", "Plover"}) {
        if (!fs::exists(qv::test::BinDir() + "/lib" + service + ".so"))
            continue; // a plug-in this build does not make
        const std::string serviceKey = "Software\\Zantor\\Quorvex\\Services\\Servers\\" + service;
        const std::string clsid = TextValue(HKEY_LOCAL_MACHINE, serviceKey, "Class");
        ASSERT_EQ(clsid.size(), 38u) << service << ": the install step registers its mail service";
        EXPECT_EQ(TextValue(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", nullptr),
                  target + "/lib" + service + ".so")
            << service << ": the installed library, not the build's";
        EXPECT_EQ(TextValue(HKEY_CLASSES_ROOT, service + "Pull\\CLSID", nullptr), clsid) << service;
    }
}
