#pragma once
// RuleEngineComponent: the Rule Engine the host creates (CLSID_RuleEngine, IRuleEngine) and
// runs once in every mail transaction, after the Message Driver and before the PrintWorker.
// Run applies the printing instructions (RuleRun.h).
//
// The run flag starts set; CancelOperation, Suspend and Shutdown clear it, Resume sets it. It
// may be written from any thread and is read before each message. The host's service object is
// kept without a reference from Startup to Shutdown. QueryInterface answers IUnknown,
// IComponent and IRuleEngine. Every object counts in the module's object count.

#include "interfaces/IComponent.h"
#include "popfetch/PluginClassFactory.h"

#include <atomic>

class RuleEngineComponent final : public IRuleEngine {
public:
    RuleEngineComponent() = default;

    // A new object with one reference, as the class factory makes it; null when out of memory.
    static IUnknown* Make();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Keeps the service object and logs "Initializing the rule engine". 0.
    long Startup(IUtility* host) override;
    // Clears the run flag and forgets the service object. 0.
    HRESULT Shutdown() override;
    // Clear the run flag. 0.
    HRESULT CancelOperation() override;
    HRESULT Suspend() override;
    // Sets the run flag. 0.
    HRESULT Resume() override;
    // 0; E_OUTOFMEMORY when no instruction object can be made.
    HRESULT Run() override;

private:
    ~RuleEngineComponent() = default;

    std::atomic<ULONG> m_refs{1};
    std::atomic<IUtility*> m_host{nullptr};
    std::atomic<int> m_running{1};
    qv::plugin::ModuleObject m_counted;
};
