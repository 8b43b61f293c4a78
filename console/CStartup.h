#pragma once
// CStartup: the console component (coclass "startup", interface Istartup). The host creates it
// last of its components and hands it the service object in Startup; from then on the console
// owns what the user sees of the running system: the tray icon and its menus, the status
// window, the configuration sheet and the set-up wizard. It holds only the status window; the
// rest is the module's (CConsoleWindow, CTrayMenu).
//
// Startup, Shutdown, DoToolBar and BringUpPopTestUI run on the host's UI thread; SetStatus and
// ShowStatus also come from the host's transaction thread.

#include "interfaces/IComponent.h"
#include "popfetch/PluginClassFactory.h"

#include <atomic>
#include <memory>
#include <mutex>

class CStatusDialog;

class CStartup final : public Istartup, private qv::plugin::ModuleObject {
public:
    CStartup();

    // IUnknown: IUnknown, IComponent and Istartup.
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // 0; 1223 (ERROR_CANCELLED) when the set-up wizard was cancelled or the registry could not
    // be read to decide on it; E_UNEXPECTED when the host has no window.
    long Startup(IUtility* host) override;
    HRESULT Shutdown() override;
    HRESULT CancelOperation() override { return S_OK; }
    HRESULT Suspend() override { return S_OK; }
    HRESULT Resume() override { return S_OK; }
    HRESULT SetStatus(const char* szStatusText) override;
    HRESULT ShowStatus(long fShow) override;
    HRESULT DoToolBar(HWND hwnd) override;
    HRESULT BringUpPopTestUI(HWND hwnd) override;

    // The status window; null outside Startup .. Shutdown (UI thread).
    CStatusDialog* StatusWindow() const { return m_status.get(); }

private:
    ~CStartup();

    std::atomic<ULONG> m_refs{1};
    std::mutex m_statusLock;  // m_status against the transaction thread's SetStatus and ShowStatus
    std::unique_ptr<CStatusDialog> m_status;
};

namespace qv::console {

// Makes a console object with one reference (the class factory's maker).
IUnknown* MakeStartup();

} // namespace qv::console
