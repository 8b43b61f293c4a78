#include "DialTestSupport.h"

#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace dialtest {
namespace {

constexpr const char* kProductKey = "Software\\Zantor\\Quorvex";
constexpr const char* kDunKey = "Software\\Zantor\\Quorvex\\DUN";

HKEY CreateKey(const char* path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

void Set(const char* keyPath, const char* name, DWORD type, const BYTE* data, DWORD size)
{
    HKEY key = CreateKey(keyPath);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, data, size), ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string& ScriptPath()
{
    static std::string path;
    return path;
}

} // namespace

void SetDunString(const char* name, const std::string& value)
{
    Set(kDunKey, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
}

void SetDunDword(const char* name, DWORD value)
{
    Set(kDunKey, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void SetDunBinary(const char* name, const std::vector<BYTE>& bytes)
{
    Set(kDunKey, name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void DeleteDunValue(const char* name)
{
    HKEY key = CreateKey(kDunKey);
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

LONG ReadDunValue(const char* name, DWORD* type, std::vector<BYTE>* bytes)
{
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDunKey, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD size = 0;
    rc = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        bytes->assign(size, 0);
        rc = RegQueryValueExA(key, name, nullptr, type, bytes->data(), &size);
    }
    RegCloseKey(key);
    return rc;
}

void PrepareLog()
{
    // One folder for the whole program: the manager's log writer reads it once.
    std::string folder = qv::test::TestDir() + "/install";
    std::filesystem::create_directories(folder);
    Set(kProductKey, "Install Directory", REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
        static_cast<DWORD>(folder.size() + 1));
    BYTE verbose = 1;
    Set(kProductKey, "VerboseLog", REG_BINARY, &verbose, 1);
    std::filesystem::remove(folder + "/Quorvex log.txt");
}

std::string LogText()
{
    return qv::test::ReadFile(qv::test::TestDir() + "/install/Quorvex log.txt");
}

void UseStandIn(const std::vector<std::string>& scriptLines)
{
    ScriptPath() = qv::test::MakeTempDir("ras") + "/script";
    std::string text;
    for (const std::string& line : scriptLines)
        text += line + "\n";
    qv::test::WriteFile(ScriptPath(), text);
    setenv("QUORVEX_RAS_SCRIPT", ScriptPath().c_str(), 1);
    SetDunString("RasLibrary", QV_SCRIPTED_RAS);
}

std::vector<std::string> StandInCalls()
{
    std::vector<std::string> calls;
    std::istringstream in(qv::test::ReadFile(ScriptPath() + ".calls"));
    std::string line;
    while (std::getline(in, line))
        calls.push_back(line);
    return calls;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

long Count(const std::vector<std::string>& texts, const std::string& text)
{
    return std::count(texts.begin(), texts.end(), text);
}

void DialFixture::SetUp()
{
    PrepareLog();
    SetDunDword("RedialSeconds", 0);
}

void DialFixture::TearDown()
{
    m_mgr.reset();
}

std::vector<std::string> DialFixture::Phonebook(std::vector<std::string> more)
{
    std::vector<std::string> script{"entry Office", "entry Home", std::string("password ") + kPassword};
    script.insert(script.end(), more.begin(), more.end());
    return script;
}

void DialFixture::Start(const std::vector<std::string>& script)
{
    UseStandIn(script);
    m_mgr = std::make_unique<CDialupMgr>();
    ASSERT_TRUE(m_mgr->IsInstalled());
    ASSERT_EQ(m_mgr->Initialize(&m_status), 1);
    ASSERT_EQ(m_mgr->put_ChosenProfile("Office", kPassword), 1);
}

} // namespace dialtest
