#include "host/HostMain.h"

#include "host/CUtility.h"
#include "host/CWebUpgrade.h"
#include "host/HostApplication.h"
#include "host/HostLimits.h"
#include "host/HostLog.h"
#include "host/HostStrings.h"
#include "host/HostWindow.h"
#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/StoreHold.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace qv::host {

namespace {

// Boxes that nobody can see go to the log.
void LogMessageBoxes()
{
    qv::resources::SetMessageBoxLogger([](const std::string& caption, const std::string& text) {
        LogMessageBox(CUtility::GetProcessUtility(), caption, text);
    });
}

// The set-up program of an upgrade was cancelled: ask to start it again. True when asked (the
// program then ends).
bool AskAboutCancelledUpgrade(CUtility* utility)
{
    CWebUpgrade upgrade(utility);
    if (!upgrade.IsSetupCancelled())
        return false;
    if (MessageBoxA(nullptr, LoadHostString(kStrUpgradeQuestion).c_str(), LoadHostString(kStrErrorCaption).c_str(),
                    MB_ICONQUESTION | MB_YESNO) == IDYES)
        (void)upgrade.RestartSetupProgram();
    return true;
}

// The relay is found (by qvctl, and by a second start, which must then end) only through the
// window it publishes in its runtime folder. A folder that is not its own (another user made the
// name first, or it is a symbolic link) is never used, so a relay would run there unreachable
// and a second one could start beside it: it does not start, and says why.
bool HasOwnRuntimeFolder(CUtility* utility)
{
    std::string folder, why;
    if (qv::window::UsableRuntimeFolder(&folder, &why))
        return true;
    HostLog(utility, 4,
            "Quorvex cannot start: its runtime folder %s cannot be used (%s). Without it qvctl could not reach "
            "the relay and a second relay could start. Remove it, or name a folder of this user with "
            "QUORVEX_RUNTIME_DIR.",
            folder.c_str(), why.c_str());
    return false;
}

// The relay writes its schedules back to the registry store when it closes: an import made while
// it runs would be undone without a word. Holding the store for as long as the relay runs makes
// qvregedit refuse such an import and say why.
std::unique_ptr<qv::registry::StoreHold> HoldRegistryStore(CUtility* utility)
{
    std::string problem;
    auto hold = qv::registry::StoreHold::WhileRunning(std::chrono::milliseconds(kStoreHoldWaitMs), &problem);
    if (!hold)
        HostLog(utility, 3,
                "qvregedit cannot tell that Quorvex runs (%s): settings imported while it runs are undone when it "
                "closes. Stop it before an import.",
                problem.c_str());
    return hold;
}

HWND CreateBackgroundWindow(HINSTANCE instance)
{
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    return CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, kWindowTitle, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

// Runs the window's message loop; the exit code. secondStart: another process published the
// window first (both started at nearly the same moment).
int RunWindow(HINSTANCE instance, bool* secondStart)
{
    HWND window = CreateBackgroundWindow(instance);
    if (!window)
        return kExitStartupFailed;
    if (GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS)) {
        *secondStart = true;
        DestroyWindow(window); // its start-up has not run yet
        std::fprintf(stderr, "Quorvex already runs for this user (\"qvctl close\" ends it); this start ends here.\n");
        return kExitNormal;
    }
    // A termination signal or the end of the session closes without asking.
    qv::window::PostMessageOnTerminationSignal(window, WM_CLOSE, kCloseWithoutAsking, 0);
    WatchSessionEnd(window);
    int code = RunMessageLoop();
    if (IsWindow(window))
        DestroyWindow(window);
    return code != kExitNormal ? code : HostExitCode();
}

// Whether the install step has run for this user: the registry store it reads holds "Install
// Directory". When it does not (another user, another HOME or XDG_CONFIG_HOME, no
// QUORVEX_REGISTRY), no component is registered and nothing could start: standard error says so
// and where the store was looked for. A store that cannot be read is left to the start-up, which
// logs its file and line.
bool InstalledForThisUser()
{
    DWORD type = 0;
    std::string bytes;
    const LONG rc = qv::ReadProductValue("Install Directory", &type, &bytes);
    if (rc != ERROR_FILE_NOT_FOUND)
        return true;
    std::fprintf(stderr,
                 "Quorvex is not installed for this user: the registry store %s holds no installation.\n"
                 "The install step (scripts/install-quorvex.sh, which scripts/run-relay.sh runs) writes it; start Quorvex "
                 "as the user and with the HOME it ran with, or name its store with QUORVEX_REGISTRY.\n",
                 qv::registry::StorePath().c_str());
    return false;
}

} // namespace

int WinMain(HINSTANCE instance)
{
    if (FindWindowA(kWindowClass, kWindowTitle)) {
        std::fprintf(stderr, "Quorvex already runs for this user (\"qvctl close\" ends it); this start ends here.\n");
        return kExitNormal;
    }
    if (!InstalledForThisUser())
        return kExitStartupFailed;
    // Until the components run, warnings and errors also go to standard error.
    qv::resources::SetLogEchoToStderr(true);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CoInitialize(nullptr);
    CUtility* utility = CUtility::CreateProcessUtility();
    if (!utility) {
        CoUninitialize();
        return kExitStartupFailed;
    }
    LogMessageBoxes();
    const auto storeHold = HoldRegistryStore(utility);
    int code = kExitNormal;
    if (!HasOwnRuntimeFolder(utility)) {
        code = kExitStartupFailed;
    } else if (AskAboutCancelledUpgrade(utility)) {
        code = kExitUpgradeQuestion;
    } else {
        DWORD cookie = 0;
        CoRegisterClassObject(CLSID_Utility, utility, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        bool secondStart = false;
        code = RunWindow(instance, &secondStart);
        CoRevokeClassObject(cookie);
    }
    CUtility::DestroyProcessUtility();
    CoUninitialize();
    return code;
}

} // namespace qv::host
