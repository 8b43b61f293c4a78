#pragma once
// MessageDriver: the MIME parser's component (class CLSID_MessageDriver, interface
// IMessageDriver). The host starts it once, resumes it at the start of every mail transaction
// and runs it after the fetchers; Run is ParseLoop.h's RunMessageDriver.

#include "interfaces/IComponent.h"

#include <atomic>

class MessageDriver final : public IMessageDriver {
public:
    MessageDriver() = default;

    // IUnknown, IComponent and IMessageDriver; E_NOINTERFACE otherwise.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // At 0 the object deletes itself.
    ULONG Release() override;

    // Keeps the host (without a reference) for log lines and status texts, and sweeps away what
    // an interrupted parse left (CrashRecovery.h); 0.
    long Startup(IUtility* host) override;
    // Forgets the host; 0.
    HRESULT Shutdown() override;
    // Clear the run flag: a running pass ends after its current message. 0.
    HRESULT CancelOperation() override;
    HRESULT Suspend() override;
    // Sets the run flag. 0.
    HRESULT Resume() override;
    // Parses and stores the new messages, joins message/partial sets, parses the joined
    // messages. 0.
    HRESULT Run() override;

private:
    ~MessageDriver() = default;

    std::atomic<ULONG> m_refs{1};
    std::atomic<int> m_run{1};
};
