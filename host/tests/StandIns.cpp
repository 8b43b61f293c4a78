#include "StandIns.h"

#include "StandInControl.h"
#include "mailstore/ProductRegistry.h"
#include "interfaces/Guids.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace hosttest {

namespace {

const std::string kServersKey = std::string(qv::kProductKeyPath) + "\\Services\\Servers";

HKEY CreateKey(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
}

void SetString(HKEY root, const std::string& path, const char* name, const std::string& value)
{
    HKEY key = CreateKey(root, path);
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string& JournalPath()
{
    static std::string path;
    return path;
}

const CLSID* const kStandInClasses[] = {&CLSID_Database, &CLSID_RuleEngine, &CLSID_MessageDriver, &CLSID_PrintWorker,
                                        &CLSID_PopProxy, &CLSID_SetupConsole, &CLSID_PopFetcher};

} // namespace

void RegisterStandIns()
{
    for (const CLSID* clsid : kStandInClasses)
        SetString(HKEY_CLASSES_ROOT, "CLSID\\" + qv::com::ToString(*clsid) + "\\InprocServer32", nullptr,
                  QV_STANDIN_LIBRARY);
    SetString(HKEY_LOCAL_MACHINE, kServersKey + "\\POP3", "Class", qv::com::ToString(CLSID_PopFetcher));
    SetString(HKEY_LOCAL_MACHINE, kServersKey + "\\POP3", "Interface", qv::com::ToString(IID_IPopFetcher));
    JournalPath() = qv::test::MakeTempDir("journal") + "/journal.txt";
    SetString(HKEY_LOCAL_MACHINE, standin::kControlKey, "Journal", JournalPath());
    SetString(HKEY_LOCAL_MACHINE, std::string(qv::kProductKeyPath) + "\\DUN", "RasLibrary",
              qv::test::TestDir() + "/no-remote-access.so");
}

void UnregisterClass(REFCLSID clsid)
{
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + qv::com::ToString(clsid)).c_str());
}

void SetControl(const char* standIn, const char* value, DWORD data)
{
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, std::string(standin::kControlKey) + "\\" + standIn);
    EXPECT_EQ(RegSetValueExA(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::vector<std::string> Journal()
{
    std::vector<std::string> lines;
    std::istringstream in(JournalPath().empty() ? std::string() : qv::test::ReadFile(JournalPath()));
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> JournalStartingWith(const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : Journal())
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

bool WaitForJournal(const std::string& line, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        for (const std::string& seen : Journal())
            if (seen == line)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

void ClearJournal()
{
    qv::test::WriteFile(JournalPath(), "");
}

void AddAccount(const char* server, const char* name, const char* password, bool enabled)
{
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, kServersKey + "\\POP3\\" + server);
    CAccountRecord record(name, password, enabled ? 1 : 0);
    EXPECT_TRUE(record.Write(key));
    RegCloseKey(key);
}

CAccountRecord ReadAccount(const char* server, const char* name)
{
    CAccountRecord record;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kServersKey + "\\POP3\\" + server).c_str(), 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS) {
        (void)record.Read(key, name);
        RegCloseKey(key);
    }
    return record;
}

void SetAccountEnabled(const char* server, const char* name, bool enabled)
{
    CAccountRecord record = ReadAccount(server, name);
    record.SetEnabled(enabled ? 1 : 0);
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, kServersKey + "\\POP3\\" + server);
    EXPECT_TRUE(record.Write(key));
    RegCloseKey(key);
}

std::vector<std::string> LogLinesWith(const std::string& installFolder, const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(qv::test::ReadFile(installFolder + "/Quorvex log.txt"));
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
    return lines;
}

} // namespace hosttest
