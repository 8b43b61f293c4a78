#pragma once
// What the console's tests share: the Qt application, a service object that records what the
// console asks of it, a hidden host window whose own procedure records the messages that reach
// it, and running the event loop for a while.

#include "interfaces/IUtility.h"
#include "platform/window/Window.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qv::console::test {

// The QApplication of the test program (made once, offscreen).
void EnsureApplication();

// Runs the UI thread's events for ms milliseconds, or until done() holds.
void ProcessEventsFor(int ms, const std::function<bool()>& done = {});

// Writes a REGEDIT4 text into the test's registry store; fails the test on a syntax error.
void ImportRegistry(const std::string& text);

// While it lives, the registry store refuses every change (as a store on a full disk or in a
// folder that became read-only does); reading goes on.
class UnwritableStore {
public:
    UnwritableStore();
    ~UnwritableStore();
    UnwritableStore(const UnwritableStore&) = delete;
    UnwritableStore& operator=(const UnwritableStore&) = delete;

private:
    std::string m_lock;
};

class FakeUtility final : public IUtility {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    HRESULT FormatGuid(GUID, char*, int) override { return E_NOTIMPL; }
    BOOL CheckResult(HRESULT hr) override { return hr >= 0; }
    HRESULT Log(int level, const char* source, const char* text) override;
    long GetUserID() override { return 1; }
    HWND GetMainWindow() override { return window; }
    HRESULT SetStatus(const char*) override { return S_OK; }
    HRESULT CancelAll() override
    {
        ++cancels;
        return S_OK;
    }
    HRESULT CheckMailNow() override { return S_OK; }
    void SuspendAll() override {}
    void ResumeAll() override {}
    LRESULT Close(BOOL confirm) override;
    CDialupMgr* GetDialupMgr() override { return nullptr; }
    HRESULT IsTransactionRunning(int* running) override
    {
        *running = transactionRunning;
        return S_OK;
    }
    CPullMailSchedule* GetPullSchedule() override { return nullptr; }
    int GetPullFailed() override { return pullFailed; }
    void ClearPullFailed() override { pullFailed = 0; }
    void CountUnread() override { ++recounts; }
    long GetUnreadCount() override { return unread; }
    CDBConnection* GetDBConnection() override { return nullptr; }
    BOOL CreateGreetingMessage() override
    {
        ++greetings;
        return TRUE;
    }

    // The lines logged, as "<level> <source>: <text>".
    std::vector<std::string> Logs();
    bool Logged(const std::string& part);

    HWND window = nullptr;
    std::atomic<long> refs{1};
    std::atomic<int> cancels{0}, recounts{0}, greetings{0}, closes{0}, pullFailed{0};
    std::atomic<long> unread{0};
    int transactionRunning = 0;
    BOOL lastConfirm = -1;
    std::function<void()> onClose;

private:
    std::mutex m_lock;
    std::vector<std::string> m_logs;
};

// Registers utility as the process's CLSID_Utility class object while it lives.
class UtilityRegistration {
public:
    explicit UtilityRegistration(IUtility* utility);
    ~UtilityRegistration();

private:
    DWORD m_cookie = 0;
};

// A hidden window of a class whose procedure records every message it receives.
class HostWindow {
public:
    HostWindow();
    ~HostWindow();

    HWND Get() const { return m_window; }
    // The messages the host's own procedure received, as {message, wParam}.
    std::vector<std::pair<UINT, WPARAM>> Received() const;
    bool Received(UINT message, WPARAM wParam) const;
    void Clear();

    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND m_window = nullptr;
};

} // namespace qv::console::test
