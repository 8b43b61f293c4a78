#include "console/CStartup.h"

#include "console/CConsoleWindow.h"
#include "console/CStatusDialog.h"
#include "console/CTrayMenu.h"
#include "console/ConfigurationHooks.h"
#include "console/ConsoleDisplay.h"
#include "console/ConsoleHost.h"
#include "console/ConsoleIcons.h"
#include "console/RunWizardFlag.h"
#include "interfaces/IUtility.h"

#include <QGuiApplication>

#include <new>

using namespace qv::console;

namespace {

// The wizard step of the start-up: false when the user cancelled the wizard. Without a display
// the wizard cannot be shown and nobody could answer it: the relay runs with what is stored.
bool RunWizardStep(IUtility* host)
{
    if (!CanShowDialogs()) {
        if (IsRunWizardSet())
            LogLine(3, "The set-up wizard cannot be shown without a display; Quorvex runs with the settings "
                       "in the registry store.");
        return true;
    }
    return RunWizardMain(host);
}

} // namespace

CStartup::CStartup() = default;

CStartup::~CStartup() = default;

HRESULT CStartup::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IComponent || riid == IID_Istartup) {
        *object = static_cast<Istartup*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CStartup::AddRef()
{
    return ++m_refs;
}

ULONG CStartup::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

long CStartup::Startup(IUtility* host)
{
    HWND window = host ? host->GetMainWindow() : nullptr;
    if (!host || !IsWindow(window)) {
        LogLine(4, "The console cannot start: the host has no background window.");
        return E_UNEXPECTED;
    }
    SetHost(host);
    // Every window of the console (the sheet, its dialogs and boxes, the status window) shows
    // the Quorvex icon, as the wizard does.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(ConsoleIcon(kIconQuorvex));
    CConsoleWindow& console = CConsoleWindow::Instance();
    console.Subclass(window);
    if (!RunWizardStep(host)) {
        console.Restore();
        return ERROR_CANCELLED;
    }
    console.StartTray(host);
    auto status = std::make_unique<CStatusDialog>(window);
    status->Create();
    std::lock_guard lock(m_statusLock);
    m_status = std::move(status);
    return S_OK;
}

HRESULT CStartup::Shutdown()
{
    CTrayMenu& menu = CTrayMenu::Instance();
    menu.EndConfiguration();
    if (const auto restore = GetConfigurationHooks().restoreMailClientHosts)
        restore();
    std::unique_ptr<CStatusDialog> status;
    {
        std::lock_guard lock(m_statusLock);
        status = std::move(m_status);
    }
    if (status)
        status->Destroy();
    status.reset();
    CConsoleWindow& console = CConsoleWindow::Instance();
    console.StopTray();
    console.Restore();
    menu.ReleaseResources();
    SetHost(nullptr);
    return S_OK;
}

HRESULT CStartup::SetStatus(const char* szStatusText)
{
    std::lock_guard lock(m_statusLock);
    if (m_status)
        m_status->SetStatusText(szStatusText ? szStatusText : "");
    return S_OK;
}

HRESULT CStartup::ShowStatus(long fShow)
{
    std::lock_guard lock(m_statusLock);
    if (m_status)
        m_status->ShowStatus(fShow != 0);
    return S_OK;
}

HRESULT CStartup::DoToolBar(HWND)
{
    CTrayMenu::Instance().OpenConfiguration(false);
    return S_OK;
}

HRESULT CStartup::BringUpPopTestUI(HWND)
{
    CTrayMenu::Instance().OpenConfiguration(true);
    return S_OK;
}

namespace qv::console {

IUnknown* MakeStartup()
{
    return static_cast<Istartup*>(new (std::nothrow) CStartup);
}

} // namespace qv::console
