#pragma once
// What the tests of the console's pages share: the host's service object as the pages reach it
// (through CLSID_Utility), with the schedule and the dial-up manager a test gives it, and a
// recorder of the message boxes the pages show.

#include "interfaces/tests/NullUtility.h"

#include <string>
#include <vector>

namespace qv::console::test {

class PageTestHost final : public qv::test::NullUtility {
public:
    PageTestHost();
    ~PageTestHost();
    PageTestHost(const PageTestHost&) = delete;
    PageTestHost& operator=(const PageTestHost&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CheckMailNow() override
    {
        ++checkMailCalls;
        return checkMailResult;
    }
    CDialupMgr* GetDialupMgr() override { return dialup; }
    CPullMailSchedule* GetPullSchedule() override { return schedule; }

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
