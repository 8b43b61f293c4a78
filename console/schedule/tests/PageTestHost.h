#pragma once
// What the tests of the console's pages share: the host's service object as the pages reach it
// (through CLSID_Utility), with the schedule and the dial-up manager a test gives it, and a
// recorder of the message boxes the pages show.

#include "interfaces/IUtility.h"

#include <string>
#include <vector>

namespace qv::console::test {

class PageTestHost final : public IUtility {
public:
    PageTestHost();
    ~PageTestHost();
    PageTestHost(const PageTestHost&) = delete;
    PageTestHost& operator=(const PageTestHost&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT FormatGuid(GUID, char*, int) override { return E_NOTIMPL; }
    BOOL CheckResult(HRESULT hr) override { return hr >= 0; }
    HRESULT Log(int, const char*, const char*) override { return S_OK; }
    long GetUserID() override { return 1; }
    HWND GetMainWindow() override { return nullptr; }
    HRESULT SetStatus(const char*) override { return S_OK; }
    HRESULT CancelAll() override { return S_OK; }
    HRESULT CheckMailNow() override
    {
        ++checkMailCalls;
        return checkMailResult;
    }
    void SuspendAll() override {}
    void ResumeAll() override {}
    LRESULT Close(BOOL) override { return 0; }
    CDialupMgr* GetDialupMgr() override { return dialup; }
    HRESULT IsTransactionRunning(int* running) override
    {
        *running = 0;
        return S_OK;
    }
    CPullMailSchedule* GetPullSchedule() override { return schedule; }
    int GetPullFailed() override { return 0; }
    void ClearPullFailed() override {}
    void CountUnread() override {}
    long GetUnreadCount() override { return 0; }
    CDBConnection* GetDBConnection() override { return nullptr; }
    BOOL CreateGreetingMessage() override { return FALSE; }

    CPullMailSchedule* schedule = nullptr;
    CDialupMgr* dialup = nullptr;
    int checkMailCalls = 0;
    HRESULT checkMailResult = S_OK;

private:
    DWORD m_cookie = 0;
};

// Records every message box as "caption: text" and answers it: with answer when set, else with
// the box's default button.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();

    std::vector<std::string> boxes;
    int answer = 0;
};

// The configuration sheet's mode (the wizard-mode flag cleared) or the wizard's (flag set).
void SetWizardMode(bool wizard);

} // namespace qv::console::test
