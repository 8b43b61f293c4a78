#pragma once
// Stand-ins for what the service object reaches in the host: the component manager's hooks and
// a fetch plug-in. Both count the calls they receive.

#include "host/IHostServices.h"
#include "interfaces/IPullEngine.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class FakeHost final : public IHostServices {
public:
    HWND GetMainWindow() override { return window; }
    HRESULT SetStatus(const char* text) override
    {
        lastStatus = text ? text : "<null>";
        return statusResult;
    }
    void CancelAll() override { ++cancels; }
    void SuspendAll() override { ++suspends; }
    void ResumeAll() override { ++resumes; }
    void CheckMailNow() override { ++checks; }
    LRESULT Close(BOOL confirm) override
    {
        lastConfirm = confirm;
        return 42;
    }
    int GetRunningTransactionCount() override { return transactions; }
    CPullMailSchedule* GetPullSchedule() override { return schedule; }
    int GetPullFailed() override { return pullFailed; }
    void ClearPullFailed() override { pullFailed = 0; }
    BOOL CreateGreetingMessage() override { return ++greetings > 0; }

    HWND window = reinterpret_cast<HWND>(0x1234);
    HRESULT statusResult = S_OK;
    std::string lastStatus;
    std::atomic<int> cancels{0}, suspends{0}, resumes{0}, checks{0}, greetings{0};
    BOOL lastConfirm = -1;
    int transactions = 0;
    CPullMailSchedule* schedule = nullptr;
    int pullFailed = 0;
};

class FakePlugin final : public IPullEngine {
public:
    FakePlugin() = default;

    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        return --refs;
    }
    long Startup(IUtility*) override { return 0; }
    HRESULT Shutdown() override
    {
        shutDown = true;
        return S_OK;
    }
    // Notes a cancel that reaches the plug-in after its shut-down, or while it is being shut
    // down: it looks once more after giving the other threads a moment.
    HRESULT CancelOperation() override
    {
        if (shutDown)
            ++callsAfterShutdown;
        ++cancels;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        if (shutDown)
            ++callsAfterShutdown;
        return S_OK;
    }
    HRESULT Suspend() override
    {
        ++suspends;
        return S_OK;
    }
    HRESULT Resume() override
    {
        ++resumes;
        return S_OK;
    }
    HRESULT GetMessages(const char*, const char*, const char*, int*, long) override { return S_OK; }
    HRESULT TestConnection(ConnectionTest*) override { return S_OK; }
    HRESULT GetStatus(int*) override { return S_OK; }

    std::atomic<ULONG> refs{1};
    std::atomic<bool> shutDown{false};
    std::atomic<int> cancels{0}, suspends{0}, resumes{0};
    static inline std::atomic<int> callsAfterShutdown{0};

};
