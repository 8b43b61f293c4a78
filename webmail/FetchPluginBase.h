#pragma once
// FetchPluginBase: the plug-in object of a web-mail fetcher: IPullEngine (Startup, Shutdown,
// CancelOperation, Suspend, Resume, GetMessages, TestConnection, GetStatus) over the service's
// mail-check engine, with its COM reference count. The plug-in class (CKestrelInterface ...)
// derives from it, owns the engine and names itself in a WebMailPluginIdentity.
//
// The host makes one object for the pull of one account (Startup, GetMessages, GetStatus,
// Release); the console makes one for a connection test (TestConnection, perhaps
// CancelOperation, Release) without Startup. GetMessages and TestConnection block their caller
// while the engine works; CancelOperation and Shutdown may come from any thread.

#include "interfaces/IPullEngine.h"
#include "popfetch/HostsPinner.h"
#include "popfetch/PluginClassFactory.h"
#include "webmail/ComponentLog.h"
#include "webmail/WebMailEngine.h"

#include <atomic>

struct WebMailPluginIdentity {
    const IID* iid;         // the plug-in's own interface identifier
    const char* className;  // "CKestrelInterface": the log texts "<className>::GetMessages()" ...
    const char* engineName; // "Kestrel Pull": "Initializing <engineName> engine"
};

class FetchPluginBase : public IPullEngine, qv::plugin::ModuleObject {
public:
    // IUnknown, IComponent and the plug-in's own interface; the count starts at 1.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    long Startup(IUtility* host) override;
    HRESULT Shutdown() override;
    HRESULT CancelOperation() override;
    HRESULT Suspend() override;
    HRESULT Resume() override;

    HRESULT GetMessages(const char* server, const char* user, const char* password, int* newMail,
                        long userId) override;
    HRESULT TestConnection(ConnectionTest* test) override;
    HRESULT GetStatus(int* status) override;

    // The status from a Win32, WinInet or Winsock error (ServerStatusFromWin32).
    void SetStatusFromError(DWORD error);
    // A null or empty text logs message at level 4 and answers true.
    bool IsMissingArgument(const char* text, const char* message);
    // Writes the address of the server's host into the hosts-file section (an address given as
    // numbers needs none) and sets the status from the outcome; TRUE when it is 0.
    BOOL PinServerHost(const char* server);

protected:
    FetchPluginBase(const WebMailPluginIdentity& identity, WebMailEngine& engine);
    virtual ~FetchPluginBase();

    ComponentLog m_log;

private:
    void LogCall(const char* operation);
    // The Win32 error that a missing argument fails with, else 0.
    DWORD CheckArguments(const char* server, const char* user, const char* password);

    const WebMailPluginIdentity& m_identity;
    WebMailEngine& m_engine;
    std::atomic<ULONG> m_refs{1};
    std::atomic<int> m_status{ServerStatusNoError};
    std::atomic<bool> m_cancel{false};
    HostsPinner m_pinner;
};
