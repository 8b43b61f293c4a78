#include "install/uninstall/tests/UninstallTestSupport.h"

#include "install/chainorder/tests/HookTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace qv::test {
void SetString(HKEY root, const char* keyPath, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string OdbcIniWithDataSource(const std::string& folder)
{
    return std::string(kForeignOdbcSection) + "\n[Quorvex]\nDescription=Quorvex mail store\nDriver=SQLite3\nDatabase=" +
           folder + "/quorvex.db\nFKSupport=1\nTimeout=30000\nNoCreat=1\n";
}

std::string HostsWithSection()
{
    return std::string(kForeignHostsLine) + kHostsSection;
}

UsedInstallation MakeUsedInstallation(bool withInstallDirectory)
{
    UsedInstallation in;
    in.folder = MakeTempDir("Quorvex Home");
    in.odbcIni = TestDir() + "/odbc.ini";
    in.hostsFile = in.folder + "/hosts";

    fs::create_directories(in.folder + "/Messages/Incoming");
    fs::create_directories(in.folder + "/Messages/Body");
    WriteFile(in.folder + "/Messages/Incoming/00001.msg", "Subject: a\r\n\r\nbody\r\n");
    WriteFile(in.folder + "/Messages/Incoming/no-dot", "x");
    WriteFile(in.folder + "/Messages/Body/~DBabc123.txt", "part");
    WriteFile(in.folder + "/Messages/Body/.hidden", "part");
    WriteFile(in.folder + "/Messages/UidList.dat", "uid\n");
    for (const char* name : {"Quorvex log.txt", "upgrade.msg", "Quorvex.ldb", "quorvex.db", "notes.txt"})
        WriteFile(in.folder + "/" + name, name);
    WriteFile(in.hostsFile, HostsWithSection());
    WriteFile(in.odbcIni, OdbcIniWithDataSource(in.folder));
    setenv("ODBCINI", in.odbcIni.c_str(), 1);

    if (withInstallDirectory)
        SetString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", "Install Directory", in.folder);
    SetString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", "HostsFile", in.hostsFile);
    SetString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services\\Servers\\POP3", "Name", "POP3");
    SetString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Other", "Kept", "yes");
    SetString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "ZQKSocketOrder", in.folder + "/ChainOrder -I");
    SetString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Other", "other -x");
    ConfigureHookLibrary(StandInHookPath());
    UseHookFiles();
    SetHookInstalled(true);
    return in;
}

bool KeyExists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool ValueExists(const char* keyPath, const char* value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    LONG rc = RegQueryValueExA(key, value, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace qv::test
