#pragma once
// The host's service object as the local POP3 server uses it, for the tests: user 1, the count
// of ready messages read from the database as the host reads it (CountUnread caches it), and
// the status texts and log lines kept for the test to look at.

#include "interfaces/IUtility.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace qv::test {

class TestHost final : public IUtility {
public:
    // User 1's messages in state 4, counted now and cached.
    void CountUnread() override;
    long GetUnreadCount() override { return m_unread.load(); }
    long GetUserID() override { return 1; }
    HRESULT SetStatus(const char* text) override;
    HRESULT Log(int level, const char* source, const char* text) override;

    std::vector<std::string> StatusTexts() const;
    std::vector<std::string> LogLines() const;
    int CountUnreadCalls() const { return m_countCalls.load(); }

    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT FormatGuid(GUID, char*, int) override { return E_NOTIMPL; }
    BOOL CheckResult(HRESULT hr) override { return hr >= 0; }
    HWND GetMainWindow() override { return nullptr; }
    HRESULT CancelAll() override { return S_OK; }
    HRESULT CheckMailNow() override { return S_OK; }
    void SuspendAll() override {}
    void ResumeAll() override {}
    LRESULT Close(BOOL) override { return 0; }
    CDialupMgr* GetDialupMgr() override { return nullptr; }
    HRESULT IsTransactionRunning(int* running) override
    {
        *running = 0;
        return S_OK;
    }
    CPullMailSchedule* GetPullSchedule() override { return nullptr; }
    int GetPullFailed() override { return 0; }
    void ClearPullFailed() override {}
    CDBConnection* GetDBConnection() override { return nullptr; }
    BOOL CreateGreetingMessage() override { return FALSE; }

private:
    std::atomic<long> m_unread{0};
    std::atomic<int> m_countCalls{0};
    mutable std::mutex m_lock;
    std::vector<std::string> m_status;
    std::vector<std::string> m_log;
};

} // namespace qv::test
