#pragma once
// What the dial-up manager's tests share: a service object that keeps the status texts, the DUN
// key's values, the stand-in Remote Access library's script and the log.

#include "diallink/CDialupMgr.h"
#include "interfaces/tests/RecordingUtility.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dialtest {

// The host's service object as far as the manager uses it: the status texts are kept.
using StatusRecorder = qv::test::RecordingUtility;

// Values of HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\DUN".
void SetDunString(const char* name, const std::string& value);
void SetDunDword(const char* name, DWORD value);
void SetDunBinary(const char* name, const std::vector<BYTE>& bytes);
void DeleteDunValue(const char* name);
// ERROR_SUCCESS with the value's type and bytes, else the registry's code.
LONG ReadDunValue(const char* name, DWORD* type, std::vector<BYTE>* bytes);

// The installation folder, with verbose logging on; the log file's whole text.
void PrepareLog();
std::string LogText();

// Points QUORVEX_RAS_SCRIPT and the DUN "RasLibrary" at the stand-in library with this script.
void UseStandIn(const std::vector<std::string>& scriptLines);
// The dial and hang-up calls the stand-in has seen ("dial <entry>", "hangup <entry>").
std::vector<std::string> StandInCalls();

bool Contains(const std::vector<std::string>& texts, const std::string& text);
long Count(const std::vector<std::string>& texts, const std::string& text);

// A manager over the stand-in library, with the recorder as its service object. Redials follow
// at once (RedialSeconds 0) unless a test sets a wait.
class DialFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-in's phonebook: "Office" and "Home", dialled with kPassword.
    static constexpr const char* kPassword = "pw-Office-7";
    static std::vector<std::string> Phonebook(std::vector<std::string> more = {});

    // Makes the manager over the stand-in with this script and chooses "Office" with kPassword.
    void Start(const std::vector<std::string>& script);

    StatusRecorder m_status;
    std::unique_ptr<CDialupMgr> m_mgr;
};

} // namespace dialtest
