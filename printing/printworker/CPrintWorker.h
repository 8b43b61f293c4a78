#pragma once
// CPrintWorker: the PrintWorker component the host creates (CLSID_PrintWorker, IPrintWorker).
// Run prints the messages the Rule Engine chose for printing (PrintLoop.h); the other
// operations set or clear the module's run flag and keep or drop the host's service object.
// QueryInterface answers IUnknown and IPrintWorker. Making one locks the module and clears the
// service object; destroying one unlocks it and clears the service object too.

#include "interfaces/IComponent.h"

#include <atomic>

class CPrintWorker final : public IPrintWorker {
public:
    CPrintWorker();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Keeps the service object (no reference of its own). 0.
    long Startup(IUtility* host) override;
    // Clears the service object and the run flag. 0.
    HRESULT Shutdown() override;
    // Clear the run flag. 0.
    HRESULT CancelOperation() override;
    HRESULT Suspend() override;
    // Sets the run flag. 0.
    HRESULT Resume() override;
    // The print loop's result (0, or 1 when it was stopped during a print).
    HRESULT Run() override;

private:
    ~CPrintWorker();

    std::atomic<ULONG> m_refs{1};
};

// The class object of CPrintWorker: one per request, each making a new CPrintWorker per
// CreateInstance.
class CPrintWorkerFactory final : public IClassFactory {
public:
    CPrintWorkerFactory();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override;

private:
    ~CPrintWorkerFactory();

    std::atomic<ULONG> m_refs{1};
};
