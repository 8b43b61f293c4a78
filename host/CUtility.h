#pragma once
// CUtility: the host's one service object (IUtility). Every component and fetch plug-in gets it
// in Startup; the console gets the same object by activating CLSID_Utility, because the host
// registers it as that class's object (asked for IClassFactory, it hands out a CUtilityFactory
// whose every CreateInstance gives the process's service object).
//
// Life: the host makes it with CreateProcessUtility at its start, registers it
// (CoRegisterClassObject, multiple use), and at its end revokes the registration and calls
// DestroyProcessUtility. A caller may use it from any thread.
//
// What needs the host's component manager or console goes through IHostServices, which the
// host sets while its manager exists; without it those operations give E_UNEXPECTED or their
// neutral value. The fetch plug-in that is pulling an account is kept in a guarded slot
// (SetRunningPlugin / ClearRunningPlugin) so that a cancel from the UI thread never reaches a
// plug-in the transaction thread has released.

#include "diallink/CDialupMgr.h"
#include "host/CRunningPlugin.h"
#include "host/IHostServices.h"
#include "interfaces/IUtility.h"
#include "mailstore/CLogFile.h"

#include <atomic>
#include <mutex>

class CUtility final : public IUtility {
public:
    // The one user of the mail store.
    static constexpr long kUserID = 1;
    // FormatGuid's text: 36 characters and the terminator.
    static constexpr int kGuidTextSize = 37;

    // The process's service object; null when there is none. No reference is added.
    static CUtility* GetProcessUtility();
    // Makes the process's service object when there is none yet and returns it; the process
    // holds its first reference. Null when it cannot be made.
    static CUtility* CreateProcessUtility();
    // Forgets the process's service object and releases the process's reference (the object is
    // destroyed unless a caller still holds one of its own).
    static void DestroyProcessUtility();
    // What an activation of the class gives: the process's service object (made first when
    // there is none) asked for riid. E_OUTOFMEMORY when it cannot be made.
    static HRESULT ActivateProcessUtility(REFIID riid, void** object);

    // Null: there is no component manager (before the host makes it and after it is gone).
    void SetHostServices(IHostServices* host);
    // The fetch plug-in the transaction is pulling with (a reference is held while set); clear
    // it before shutting the plug-in down.
    void SetRunningPlugin(IPullEngine* plugin);
    void ClearRunningPlugin();
    // The host's close: cancels a dial in progress, the running fetch plug-in and the host's
    // work (IHostServices::CancelAll) whatever the suspended flag says, so that a transaction
    // that was suspended stops too.
    void CancelForShutdown();

    // IUnknown. IUnknown and IUtility give this object; IClassFactory gives a new factory.
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IUtility.
    HRESULT FormatGuid(GUID guid, char* out, int size) override;
    BOOL CheckResult(HRESULT hr) override;
    HRESULT Log(int level, const char* source, const char* text) override;
    long GetUserID() override;
    HWND GetMainWindow() override;
    HRESULT SetStatus(const char* text) override;
    HRESULT CancelAll() override;
    HRESULT CheckMailNow() override;
    void SuspendAll() override;
    void ResumeAll() override;
    LRESULT Close(BOOL confirm) override;
    CDialupMgr* GetDialupMgr() override;
    HRESULT IsTransactionRunning(int* running) override;
    CPullMailSchedule* GetPullSchedule() override;
    int GetPullFailed() override;
    void ClearPullFailed() override;
    void CountUnread() override;
    long GetUnreadCount() override;
    CDBConnection* GetDBConnection() override;
    BOOL CreateGreetingMessage() override;

private:
    CUtility();
    ~CUtility();
    CUtility(const CUtility&) = delete;
    CUtility& operator=(const CUtility&) = delete;

    static CUtility* CreateProcessUtilityLocked();
    void DeleteConnection();

    std::atomic<ULONG> m_refCount{1};
    CDialupMgr m_dialupMgr;
    CLogFile m_log;
    std::atomic<IHostServices*> m_host{nullptr};
    CRunningPlugin m_runningPlugin;
    std::atomic<long> m_unreadCount{0};
    // Set by CancelAll and SuspendAll, cleared by ResumeAll.
    std::atomic<int> m_suspended{0};

    std::mutex m_connectionLock;
    CDBConnection* m_connection = nullptr; // made on first use, owned here
    bool m_connectionStartedDatabase = false;
};
