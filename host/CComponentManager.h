#pragma once
// CComponentManager: the host's component manager. It creates and starts the components
// (Database, Rule Engine, Message Driver, PrintWorker, PopProxy, the configuration console) and
// the two schedules, fans the service object's cancel, suspend and resume out to them, and shuts
// everything down again. It is the IHostServices the service object reaches the host through.
//
// Ownership: the manager owns the schedules and one reference to each component it created. It
// lives on the UI thread, from the creation of the hidden window to its destruction; the
// transaction threads and the schedules' polling threads read its component pointers, which
// change only before the schedules exist and after they have been stopped.
//
// Shutdown order: first every running transaction and deletion is cancelled and the schedules'
// threads are stopped and joined (bounded by the shutdown wait); only then are the components
// shut down, in the order PopProxy, PrintWorker, Message Driver, Rule Engine, console, Database.

#include "host/CSchedule.h"
#include "host/HostLimits.h"
#include "host/IHostServices.h"
#include "interfaces/IComponent.h"
#include "interfaces/IPullEngine.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

struct StoreStart;

class CUtility;
class CPullMailSchedule;
class CDeleteMailSchedule;
class HostSplash;

namespace qv::host {

// Sees the status texts that pass through the host while it is watched (PrintProgress).
class IStatusWatcher {
public:
    virtual void Observe(const char* text) = 0;

protected:
    ~IStatusWatcher() = default;
};

} // namespace qv::host

class CComponentManager final : public IHostServices {
public:
    struct Options {
        CSchedule::Clock clock;                 // the schedules' clock (tests); empty: the system's
        DWORD shutdownWaitMs = 60'000;          // bound of the wait for running work at shutdown
        bool splash = false;                    // show the splash picture (where there is a display)
        DWORD boxTimeoutMs = 600'000;           // "Quorvex COM Error" boxes close themselves after this
        DWORD upgradeLimitMs = qv::host::kUpgradeCheckLimitMs; // the longest web-upgrade check
    };

    // Registers itself with the service object (CUtility::SetHostServices) and creates the
    // transaction event "POP transaction thread" (signalled).
    CComponentManager(HWND window, CUtility* utility, Options options);
    // Deletes the schedules whose threads have ended and closes the event; call
    // ShutdownComponents first. Detaches itself from the service object.
    ~CComponentManager();
    CComponentManager(const CComponentManager&) = delete;
    CComponentManager& operator=(const CComponentManager&) = delete;

    // Creates and starts everything in order; stops at the first failure (FALSE), leaving what
    // it started to ShutdownComponents.
    BOOL LoadComponents();
    // Cancels running work, stops the schedules, then shuts the components down. FALSE when a
    // transaction or deletion did not stop within the shutdown wait: the components are then left
    // as they are (their users still run) and the process must end without them.
    BOOL ShutdownComponents();

    // Creates clsid's object for iid (in-process), then calls its Startup with the service object.
    // The object stays in *out even when Startup fails, so that it is shut down later. A Startup
    // result of 1223 clears the ask-before-closing flag.
    template <class Interface>
    BOOL LoadComponent(REFCLSID clsid, REFIID iid, Interface** out);
    // Shutdown, then Release, then clears *pp (the manager's reference is gone, whoever else
    // still holds one). A component whose Shutdown fails is neither released nor cleared (FALSE).
    template <class Interface>
    BOOL CloseComponent(Interface** pp);

    // Arms both schedules (the start-up delay has passed).
    void Arm();
    // Once the components have started: the parse, rule and print steps that the last run left
    // undone are finished now (CPullMailSchedule::StartLeftoverWork), not at the next check.
    void FinishLeftoverWork();
    // Posts message 5685 to the background window; ShowPopTest opens the console's connection
    // test there.
    void RequestPopTest();
    void ShowPopTest();

    BOOL GetAskBeforeClosing() const { return m_askBeforeClosing; }
    void SetAskBeforeClosing(BOOL ask) { m_askBeforeClosing = ask; }
    void HideSplash();

    // For the mail transaction.
    CUtility* GetUtility() const { return m_utility; }
    IRuleEngine* GetRuleEngine() const { return m_ruleEngine; }
    IMessageDriver* GetMessageDriver() const { return m_messageDriver; }
    IPrintWorker* GetPrintWorker() const { return m_printWorker; }
    Istartup* GetConsole() const { return m_console; }
    IPopProxy* GetPopProxy() const { return m_popProxy; }
    DWORD GetBoxTimeout() const { return m_options.boxTimeoutMs; }
    DWORD GetUpgradeLimit() const { return m_options.upgradeLimitMs; }
    // Raises (lowers) the running-transaction count and resets (sets) the transaction event.
    void TransactionStarted();
    void TransactionEnded();
    // The fetch plug-in pulling an account now (null: none); the service object cancels it.
    void SetRunningPlugin(IPullEngine* plugin);
    IPullEngine* GetRunningPlugin() const { return m_pullEngine; }
    // Lets watcher see the status texts until it is replaced or cleared (null).
    void WatchStatus(qv::host::IStatusWatcher* watcher);
    CDeleteMailSchedule* GetDeleteSchedule() const { return m_deleteSchedule; }

    // IHostServices.
    HWND GetMainWindow() override { return m_window; }
    HRESULT SetStatus(const char* text) override;
    void CancelAll() override;
    void SuspendAll() override;
    void ResumeAll() override;
    void CheckMailNow() override;
    LRESULT Close(BOOL confirm) override;
    int GetRunningTransactionCount() override { return m_runningTransactions; }
    CPullMailSchedule* GetPullSchedule() override { return m_pullSchedule; }
    int GetPullFailed() override;
    void ClearPullFailed() override;
    BOOL CreateGreetingMessage() override;

private:
    HRESULT CreateComponent(REFCLSID clsid, REFIID iid, void** out, std::string* names);
    BOOL StartComponent(IComponent* component, const std::string& names);
    // LoadComponent's work: the object is in slot (an Interface* or a component slot) before its
    // Startup and stays there when that fails.
    template <class Interface, class Slot>
    BOOL CreateAndStart(REFCLSID clsid, REFIID iid, Slot& slot);
    BOOL CloseComponentObject(IComponent* component);
    template <class Interface>
    BOOL CloseSlot(std::atomic<Interface*>& slot);
    template <class Interface>
    BOOL LoadInto(std::atomic<Interface*>& slot, REFCLSID clsid, REFIID iid, const char* loaded);
    void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Removes what a crash left in "Incoming" (start-up, before any mail transaction).
    void SweepIncoming();
    // Logs what counting this start in the mail store found (a copy, an ID made, a problem).
    void LogStoreStart(const StoreStart& start);
    void CreateSchedules();
    bool StopSchedules(DWORD deadline);
    bool WaitForTransactionEvent(DWORD deadline);
    void ShutdownEachComponent();
    // The step components in fan-out order, for the fan-outs.
    template <class Call>
    void ForEachStepComponent(Call call);

    HWND m_window;
    CUtility* m_utility;
    Options m_options;
    HANDLE m_transactionEvent = nullptr;
    std::unique_ptr<HostSplash> m_splash;

    // Set before the schedules exist, cleared after they are stopped (see the header comment).
    std::atomic<IRuleEngine*> m_ruleEngine{nullptr};
    std::atomic<IMessageDriver*> m_messageDriver{nullptr};
    std::atomic<IDatabase*> m_database{nullptr};
    std::atomic<IPrintWorker*> m_printWorker{nullptr};
    std::atomic<IPullEngine*> m_pullEngine{nullptr};
    std::atomic<IPopProxy*> m_popProxy{nullptr};
    std::atomic<Istartup*> m_console{nullptr};
    std::atomic<CPullMailSchedule*> m_pullSchedule{nullptr};
    std::atomic<CDeleteMailSchedule*> m_deleteSchedule{nullptr};

    std::atomic<BOOL> m_askBeforeClosing{TRUE};
    std::atomic<int> m_runningTransactions{0};

    std::mutex m_watchLock;
    qv::host::IStatusWatcher* m_statusWatcher = nullptr;
};

template <class Interface>
BOOL CComponentManager::LoadComponent(REFCLSID clsid, REFIID iid, Interface** out)
{
    return CreateAndStart<Interface>(clsid, iid, *out);
}

template <class Interface, class Slot>
BOOL CComponentManager::CreateAndStart(REFCLSID clsid, REFIID iid, Slot& slot)
{
    void* object = nullptr;
    std::string names;
    const HRESULT hr = CreateComponent(clsid, iid, &object, &names);
    auto* component = static_cast<Interface*>(object);
    slot = component;
    if (FAILED(hr) || !component)
        return FALSE;
    return StartComponent(component, names);
}

template <class Interface>
BOOL CComponentManager::CloseComponent(Interface** pp)
{
    if (!pp) {
        Log(4, "CloseComponent: null pointer to pointer \n");
        return FALSE;
    }
    if (!*pp) {
        Log(4, "CloseComponent: null pointer\n");
        return FALSE;
    }
    if (!CloseComponentObject(*pp))
        return FALSE;
    *pp = nullptr;
    return TRUE;
}
