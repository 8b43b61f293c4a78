#include "host/HostMain.h"

#include "host/CUtility.h"
#include "host/CWebUpgrade.h"
#include "host/HostApplication.h"
#include "host/HostLimits.h"
#include "host/HostLog.h"
#include "host/HostStrings.h"
#include "host/HostWindow.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

#include <cstdlib>
#include <ctime>

namespace qv::host {

namespace {

// Boxes that nobody can see go to the log.
void LogMessageBoxes()
{
    qv::resources::SetMessageBoxLogger([](const std::string& caption, const std::string& text) {
        HostLog(CUtility::GetProcessUtility(), 3, "Message box \"%s\": %s", caption.c_str(), text.c_str());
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

} // namespace

int WinMain(HINSTANCE instance)
{
    if (FindWindowA(kWindowClass, kWindowTitle))
        return kExitNormal; // another instance runs
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CoInitialize(nullptr);
    CUtility* utility = CUtility::CreateProcessUtility();
    if (!utility) {
        CoUninitialize();
        return kExitStartupFailed;
    }
    LogMessageBoxes();
    int code = kExitNormal;
    if (AskAboutCancelledUpgrade(utility)) {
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
