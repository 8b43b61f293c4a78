#pragma once
// PopProxyComponent: the COM object of the local POP3 server (ProgID "PopProxy"). The host makes
// it fifth and shuts it down first; it calls Startup, Shutdown and, at the end of each mail check,
// OfferReadyMessages. The server itself is the library's (PopProxyModule), so every object of the
// class reaches the same one.

#include "interfaces/IComponent.h"
#include "popfetch/PluginClassFactory.h"

#include <atomic>

namespace qv::popdepot {

class PopProxyComponent final : public IPopProxy, private qv::plugin::ModuleObject {
public:
    PopProxyComponent() = default;
    virtual ~PopProxyComponent() = default;

    // IUnknown, IComponent and IPopProxy; E_NOINTERFACE otherwise.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // At 0 the object deletes itself.
    ULONG Release() override;

    // Starts the server once per process; 0.
    long Startup(IUtility* host) override;
    // Stops the server: 0, or 1053 when it did not stop within 5 seconds.
    HRESULT Shutdown() override;
    // Nothing to do; 0.
    HRESULT CancelOperation() override { return S_OK; }
    HRESULT Suspend() override { return S_OK; }
    HRESULT Resume() override { return S_OK; }
    // The server's maildrop cache reads the ready messages now: S_OK once it offers them,
    // S_FALSE when not within waitMs or the server does not run.
    HRESULT OfferReadyMessages(DWORD waitMs) override;

private:
    std::atomic<ULONG> m_refs{1};
};

// Makes a component with a reference count of 1 (for the class factory); null when it cannot.
IUnknown* MakePopProxyComponent();

} // namespace qv::popdepot
