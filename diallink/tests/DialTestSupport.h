#pragma once
// What the dial-up manager's tests share: a service object that keeps the status texts, the DUN
// key's values, the stand-in Remote Access library's script and the log.

#include "diallink/CDialupMgr.h"
#include "interfaces/IUtility.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dialtest {

// The host's service object as far as the manager uses it: SetStatus texts are kept.
class StatusRecorder final : public IUtility {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT FormatGuid(GUID, char*, int) override { return E_NOTIMPL; }
    BOOL CheckResult(HRESULT hr) override { return hr >= 0; }
    HRESULT Log(int, const char*, const char*) override { return S_OK; }
    long GetUserID() override { return 1; }
    HWND GetMainWindow() override { return nullptr; }
    HRESULT SetStatus(const char* text) override;
    HRESULT CancelAll() override { return S_OK; }
    HRESULT CheckMailNow() override { return S_OK; }
    void SuspendAll() override {}
    void ResumeAll() override {}
    LRESULT Close(BOOL) override { return 0; }
    CDialupMgr* GetDialupMgr() override { return nullptr; }
    HRESULT IsTransactionRunning(int* running) override;
    CPullMailSchedule* GetPullSchedule() override { return nullptr; }
    int GetPullFailed() override { return 0; }
    void ClearPullFailed() override {}
    void CountUnread() override {}
    long GetUnreadCount() override { return 0; }
    CDBConnection* GetDBConnection() override { return nullptr; }
    BOOL CreateGreetingMessage() override { return FALSE; }

    std::vector<std::string> Texts();
    // Waits (up to 30 s) until text has been shown; false when it never was.
    bool WaitFor(const std::string& text);

private:
    std::mutex m_lock;
    std::condition_variable m_shown;
    std::vector<std::string> m_texts;
};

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
