#pragma once
// Objects that tests register in the process with CoRegisterClassObject, and a host service
// object for components' Startup.

#include "interfaces/IComponent.h"
#include "interfaces/IUtility.h"

#include <atomic>
#include <string>
#include <vector>

namespace qv::com::test {

// A COM object whose lifetime the test owns: the test checks the count instead of deleting.
template <class Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    std::atomic<ULONG> refs{1};
};

// A component that a factory below hands out (IDatabase).
class LocalDatabase final : public Counted<IDatabase> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    long Startup(IUtility*) override { return 0; }
    HRESULT Shutdown() override { return S_OK; }
    HRESULT CancelOperation() override { return S_OK; }
    HRESULT Suspend() override { return S_OK; }
    HRESULT Resume() override { return S_OK; }
    HRESULT Run() override { return S_OK; }
};

// A class factory that counts its creations and hands out its one LocalDatabase.
class CountingFactory final : public Counted<IClassFactory> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    HRESULT LockServer(BOOL) override { return S_OK; }

    LocalDatabase product;
    std::atomic<int> creations{0};
};

// A host service object that records its log lines; everything else answers a neutral value.
class RecordingHost final : public Counted<IUtility> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT FormatGuid(GUID, char*, int) override { return E_NOTIMPL; }
    BOOL CheckResult(HRESULT hr) override { return hr >= 0; }
    HRESULT Log(int level, const char* source, const char* text) override;
    long GetUserID() override { return 1; }
    HWND GetMainWindow() override { return nullptr; }
    HRESULT SetStatus(const char*) override { return S_OK; }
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

    std::vector<std::string> lines; // "level source: text"
};

} // namespace qv::com::test
