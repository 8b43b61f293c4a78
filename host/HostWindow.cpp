// The window procedure of the hidden background window and the host's start-up.

#include "host/HostWindow.h"

#include "host/CComponentManager.h"
#include "host/CPullMailSchedule.h"
#include "host/CUtility.h"
#include "host/CWebUpgrade.h"
#include "host/HostLimits.h"
#include "host/HostLog.h"
#include "host/HostSettings.h"
#include "host/HostStrings.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/MessageBoxUi.h"
#include "platform/window/ModalDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qv::host {

namespace {

// The component manager: null before the start-up and after the window's destruction.
CComponentManager* g_manager = nullptr;
int g_exitCode = kExitNormal;
// The components are being started (a dialog of one of them, the set-up wizard, may be running
// its own loop), and a close arrived meanwhile: it is carried out once the start-up returns.
bool g_startingUp = false;
bool g_closeAfterStartUp = false;

constexpr DWORD kLongestStartupDelay = 86400; // seconds; keeps the timer's milliseconds in range

void Log(int level, const char* text)
{
    HostLogText(CUtility::GetProcessUtility(), level, text);
}

void RemoveUpgradeLeftovers(CUtility* utility)
{
    try {
        CWebUpgrade upgrade(utility);
        (void)upgrade.RemoveUpgradeBinaries();
        upgrade.ReportUnconfigured();
    } catch (...) {
        Log(4, "Cannot use RemoveUpgradeBinaries method!");
    }
}

void StartUp(HWND window)
{
    CUtility* utility = CUtility::GetProcessUtility();
    Log(2, "Pendrix started.");
    CComponentManager::Options options;
    options.splash = ReadShowSplashScreen();
    // A registry store that cannot be used stops every component at its first read: the log
    // says which file and line, since the component failures that follow do not.
    if (const std::string problem = qv::registry::StoreError(); !problem.empty())
        Log(4, ("The registry store cannot be used: " + problem).c_str());
    options.shutdownWaitMs = kShutdownWaitMs;
    options.boxTimeoutMs = kTransactionBoxTimeoutMs;
    g_manager = new CComponentManager(window, utility, options);
    Log(1, "Pendrix created, initializing components...");
    g_startingUp = true;
    const bool loaded = g_manager->LoadComponents();
    g_startingUp = false;
    if (g_closeAfterStartUp)
        Log(2, "Quorvex was closed while it started.");
    if (loaded && g_closeAfterStartUp) {
        DestroyWindow(window);
        return;
    }
    if (loaded) {
        qv::resources::SetLogEchoToStderr(false); // it runs: the log alone from here on
        RemoveUpgradeLeftovers(utility);
        g_manager->FinishLeftoverWork();
        g_manager->HideSplash();
        ShowWindow(window, SW_HIDE);
        const DWORD seconds = std::min(ReadStartupDelaySeconds(), kLongestStartupDelay);
        SetTimer(window, kStartupTimer, seconds * 1000, nullptr);
        return;
    }
    if (g_manager->GetAskBeforeClosing()) {
        Log(4, "Initialization failed. Exiting.");
        g_exitCode = kExitStartupFailed;
        DestroyWindow(window);
        return;
    }
    // A component's Startup returned 1223: the user cancelled the set-up wizard, or a close
    // cancelled it (no error: the relay ends as closed, and the wizard runs again at the next
    // start).
    if (g_closeAfterStartUp)
        Log(2, "The set-up wizard ended with the close. It runs again at the next start.");
    else
        Log(4, "User cancelled. Exiting.");
    g_exitCode = g_closeAfterStartUp ? kExitNormal : kExitSetupCancelled;
    if (utility)
        utility->Close(FALSE);
    if (IsWindow(window))
        DestroyWindow(window);
}

LRESULT OnClose(HWND window, WPARAM wParam)
{
    if (g_startingUp) {
        // A close (a signal, qvctl, the end of the session) while a component's start-up runs a
        // dialog: the components cannot be shut down under it. The dialog ends as cancelled (the
        // set-up wizard's cancel ends the start-up) and the close follows the start-up.
        g_closeAfterStartUp = true;
        qv::window::SetModalDialogsClosed(true);
        return 0;
    }
    CUtility* utility = CUtility::GetProcessUtility();
    if (g_manager && g_manager->GetAskBeforeClosing() && wParam != kCloseWithoutAsking && utility) {
        utility->CountUnread();
        const bool unread = utility->GetUnreadCount() > 0;
        const std::string text = LoadHostString(unread ? kStrUnreadConfirmClose : kStrConfirmClose);
        const UINT type = MB_YESNO | (unread ? MB_ICONWARNING : 0);
        if (MessageBoxA(nullptr, text.c_str(), LoadHostString(kStrConfirmCaption).c_str(), type) != IDYES)
            return 0;
    }
    DestroyWindow(window);
    return 0;
}

void OnDestroy()
{
    if (g_manager) {
        // A box of the transaction (the self-test question, a COM error) would keep it from
        // stopping while this thread waits for it: the close answers it as nobody is there to.
        qv::window::SetMessageBoxesClosed(true);
        if (!g_manager->ShutdownComponents()) {
            // A transaction or deletion did not stop although it was cancelled: its thread still
            // uses the components and the service object, so nothing may be torn down. The close
            // must not hang on it: the process ends here.
            Log(4, "Background work did not stop in time; Quorvex ends without shutting its components down.");
            std::_Exit(kExitShutdownForced);
        }
        delete g_manager;
        g_manager = nullptr;
    }
    PostQuitMessage(g_exitCode);
}

// The answer to kMsgCheckState: the transactions' state, after starting a check when asked.
LRESULT CheckStateAnswer(WPARAM wParam)
{
    CPullMailSchedule* pull = g_manager ? g_manager->GetPullSchedule() : nullptr;
    if (!pull)
        return 0;
    CheckState state;
    if (wParam == kCheckStateRequest)
        state.startedNow = pull->StartOnDemand();
    const CPullMailSchedule::RunCounts counts = pull->GetRunCounts();
    state.claimed = counts.claimed;
    state.ended = counts.ended;
    state.lastFailed = counts.lastFailed;
    state.lastStopped = counts.lastStopped;
    return PackCheckState(state);
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        PostMessageA(window, kMsgStartUp, 0, 0);
        return 0;
    case kMsgStartUp:
        if (!g_manager)
            StartUp(window);
        return 0;
    case WM_PAINT:
        return 0; // the splash picture paints itself
    case WM_CLOSE:
        return OnClose(window, wParam);
    case WM_DESTROY:
    case WM_ENDSESSION:
        OnDestroy();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCmdCheckMailNow && g_manager)
            g_manager->CheckMailNow();
        return 0;
    case WM_TIMER:
        if (wParam == kStartupTimer) {
            KillTimer(window, kStartupTimer);
            if (g_manager)
                g_manager->Arm();
            Log(1, "All components loaded and initialized.\r\n");
        }
        return 0;
    case kMsgPopTest:
        if (g_manager)
            g_manager->ShowPopTest();
        return 0;
    case kMsgCheckState:
        return CheckStateAnswer(wParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return HandleMessage(window, message, wParam, lParam);
    } catch (short code) {
        if (CUtility* utility = CUtility::GetProcessUtility())
            HostLog(utility, 4, "Pendrix: Uncaught RETCODE in MainWndProc: %08x\n", static_cast<unsigned>(static_cast<unsigned short>(code)));
        else
            std::fprintf(stderr, "Pendrix: didn't get far enough to initialize g_pUtil\n");
        return 0;
    }
}

int HostExitCode()
{
    return g_exitCode;
}

} // namespace qv::host
