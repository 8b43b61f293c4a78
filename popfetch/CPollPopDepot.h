#pragma once
// CPollPopDepot: the POP3 fetch plug-in object. The host makes one for the pull of one account
// (Startup, GetMessages, GetStatus, Release); the console makes one for a connection test
// (TestConnection, perhaps CancelOperation, Release).
//
// Threads: GetMessages and TestConnection run on the caller's thread, one at a time per object
// (a second call while one runs answers 0 at once). Suspend, Resume, Shutdown and
// CancelOperation may come from any thread. The running session and test are made and freed by
// the thread that runs them; their pointers are set and cleared under m_lock, and
// CancelOperation reaches them only under the same lock, so it never touches one being freed.

#include "interfaces/IPullEngine.h"
#include "mailstore/CNamedLogFile.h"
#include "popfetch/HostsPinner.h"
#include "popfetch/PluginClassFactory.h"
#include "popfetch/PopSession.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class PopConnectionTest;

class CPollPopDepot final : public IPullEngine, qv::plugin::ModuleObject {
public:
    // The class factory makes it with the default options (the mail server's POP3 port).
    explicit CPollPopDepot(const PopSessionOptions& options = {});

    // IUnknown: IUnknown, IComponent and IID_IPopFetcher.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IComponent.
    long Startup(IUtility* host) override;
    HRESULT Shutdown() override;
    HRESULT CancelOperation() override;
    HRESULT Suspend() override;
    HRESULT Resume() override;

    // IPullEngine.
    HRESULT GetMessages(const char* server, const char* user, const char* password, int* newMail,
                        long userId) override;
    HRESULT TestConnection(ConnectionTest* test) override;
    HRESULT GetStatus(int* status) override;

private:
    ~CPollPopDepot();

    // Null, empty or multi-line arguments: the Win32 error to fail with, else 0.
    DWORD CheckArguments(const char* server, const char* user, const char* password);
    // Writes the server's address into the hosts-file section (a dotted address is left out).
    // Sets the status; false with the last error when the name cannot be pinned.
    bool PinServer(const char* server);
    // One session's pull; *bytesShort: how much disk space a message left on the server lacked.
    DWORD RunPull(const char* server, const char* user, const char* password, long userId, long* stored,
                  std::uint64_t* bytesShort);

    std::atomic<ULONG> m_refs{1};
    std::atomic<int> m_status{ServerStatusNoError};
    CNamedLogFile m_log{"POP3 Pull"};
    HostsPinner m_pinner;
    PopSessionOptions m_options;

    std::mutex m_lock;
    PopSession* m_session = nullptr;     // the running pull's, under m_lock
    PopConnectionTest* m_test = nullptr; // the running test's, under m_lock
    bool m_pullRunning = false;          // under m_lock
    bool m_testRunning = false;          // under m_lock
};
