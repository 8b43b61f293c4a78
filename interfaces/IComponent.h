#pragma once
// The common component interface and the interfaces of the components the host creates.
// Every one starts with the five IComponent operations after IUnknown; the component's own
// operations follow.

#include "interfaces/Guids.h"
#include "platform/wintypes.h"

struct IUtility;

struct IComponent : IUnknown {
    // The component keeps host without adding a reference. 0 success; 1223 (ERROR_CANCELLED)
    // the user cancelled; negative failure.
    virtual long Startup(IUtility* host) = 0;
    // PopProxy answers the plain number 1053 when its threads did not stop in time; like every
    // result that is not negative, it counts as success.
    virtual HRESULT Shutdown() = 0;
    // Stops the running step as soon as possible; may be called from any thread.
    virtual HRESULT CancelOperation() = 0;
    virtual HRESULT Suspend() = 0;
    virtual HRESULT Resume() = 0;

protected:
    ~IComponent() = default;
};

// Database: Run does nothing.
struct IDatabase : IComponent {
    virtual HRESULT Run() = 0;

protected:
    ~IDatabase() = default;
};

// Rule Engine: Run applies the printing instructions to the parsed messages.
struct IRuleEngine : IComponent {
    virtual HRESULT Run() = 0;

protected:
    ~IRuleEngine() = default;
};

// Message Driver: Run parses the newly stored messages.
struct IMessageDriver : IComponent {
    virtual HRESULT Run() = 0;

protected:
    ~IMessageDriver() = default;
};

// PrintWorker: Run prints the messages marked for printing.
struct IPrintWorker : IComponent {
    virtual HRESULT Run() = 0;

protected:
    ~IPrintWorker() = default;
};

// PopProxy (the local POP3 server).
struct IPopProxy : IComponent {
    // Reads the messages ready for the mail program again now and returns once the server offers
    // them (S_OK), so that a mail program that connects at the end of a mail check finds what the
    // check stored; S_FALSE when that did not happen within waitMs or the server does not run
    // (the server's own look every few seconds then finds them).
    virtual HRESULT OfferReadyMessages(DWORD waitMs) = 0;

protected:
    ~IPopProxy() = default;
};

// The configuration console. Status texts are narrow (8-bit) text.
struct Istartup : IComponent {
    virtual HRESULT SetStatus(const char* szStatusText) = 0;
    virtual HRESULT ShowStatus(long fShow) = 0;
    virtual HRESULT DoToolBar(HWND hwnd) = 0;
    virtual HRESULT BringUpPopTestUI(HWND hwnd) = 0;

protected:
    ~Istartup() = default;
};
