// The tray menu's commands: the configuration sheet, the mail program, the FAQ page or the
// generic test, the Suspend Hook item and Exit.

#include "console/CTrayMenu.h"

#include "console/ConsoleDisplay.h"
#include "console/ConsoleHost.h"
#include "console/ConsoleMessages.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleStrings.h"
#include "console/RunShellCommand.h"
#include "interfaces/IUtility.h"
#include "localpop/LocalPop3Event.h"
#include "platform/sync/Sync.h"

#include <QAction>
#include <QMenu>

using namespace qv::console;

namespace {

constexpr const char* kSuspendHookText = "&Suspend Hook";

// The local POP3 server's event: set while serving is allowed, reset while suspended. The
// console only opens it; null when the server has not made it.
HANDLE OpenServerEvent()
{
    return OpenEventA(EVENT_ALL_ACCESS, FALSE, qv::popdepot::kServerEventName);
}

} // namespace

bool CTrayMenu::DoCommand(WORD command)
{
    switch (command) {
    case kCmdFaqOrTest:
        MakeMenus(); // reads the test-item flag
        if (m_testItem)
            RunGenericTest();
        else
            OpenFaqPage();
        return true;
    case kCmdConfigure: OnConfigure(); return true;
    case kCmdOpenMailApp: StartMailProgram(); return true;
    case kCmdSuspendHook: ToggleSuspendHook(); return true;
    case kCmdExit: OnExit(); return true;
    default: return false;
    }
}

bool CTrayMenu::OpenConfiguration(bool connectionTest)
{
    if (m_sheet) {
        m_sheet->SelectStartPage(connectionTest);
        m_sheet->BringToForeground();
        return true;
    }
    // A modal sheet on the offscreen platform would wait for a click that never comes.
    if (!CanShowDialogs()) {
        LogLine(2, "The configuration sheet cannot be shown without a display.");
        return false;
    }
    const auto makeSheet = GetConfigurationHooks().makeSheet;
    if (!makeSheet) {
        LogLine(2, "The configuration sheet is not available.");
        return false;
    }
    try {
        m_sheet = makeSheet();
        if (!m_sheet)
            return false;
        m_sheet->SelectStartPage(connectionTest);
        m_sheet->RunModal();
    } catch (...) {
        // Whatever escapes the sheet ends it; the tray goes on.
    }
    CloseConfiguration();
    return true;
}

void CTrayMenu::CloseConfiguration()
{
    m_sheet.reset();
}

void CTrayMenu::EndConfiguration()
{
    if (m_sheet)
        m_sheet->EndAsCancelled();
}

bool CTrayMenu::StartMailProgram()
{
    MailProgram program;
    if (!GetMailProgram(&program))
        return false;
    return RunShellCommand(program.program, program.arguments, WorkingFolderOf(program.program));
}

void CTrayMenu::OnConfigure()
{
    m_configuring = true;
    IUtility* host = Host();
    OpenConfiguration(host && host->GetPullFailed() != 0);
    m_configuring = false;
}

void CTrayMenu::OnExit()
{
    m_exiting = true;
    // The host asks the user first. Only when the user agrees does it close, and the console's
    // Shutdown, inside this call, ends an open sheet as Cancel does; otherwise the sheet stays
    // with everything entered in it.
    m_service.Close(true);
    m_exiting = false;
}

void CTrayMenu::OpenFaqPage()
{
    RunShellCommand(LoadConsoleString(kStrFaqPage), std::string(), std::string());
}

void CTrayMenu::RunGenericTest()
{
    if (IUtility* host = Host())
        host->CreateGreetingMessage();
}

void CTrayMenu::UpdateSuspendItem()
{
    HANDLE event = OpenServerEvent();
    if (QAction* item = Item(kCmdSuspendHook)) {
        item->setEnabled(event != nullptr);
        if (event)
            item->setChecked(!IsEventSignalled(event));
    } else if (event) {
        QAction* before = nullptr;
        const QList<QAction*> actions = m_mainMenu->actions();
        if (QAction* mailApp = Item(kCmdOpenMailApp); mailApp) {
            const qsizetype at = actions.indexOf(mailApp);
            before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
        }
        auto* suspend = new QAction(QString::fromLatin1(kSuspendHookText), m_mainMenu.get());
        suspend->setData(kCmdSuspendHook);
        suspend->setCheckable(true);
        suspend->setChecked(!IsEventSignalled(event));
        m_mainMenu->insertAction(before, suspend);
    }
    if (event)
        CloseHandle(event);
}

void CTrayMenu::ToggleSuspendHook()
{
    QAction* item = Item(kCmdSuspendHook);
    if (!item)
        return;
    HANDLE event = OpenServerEvent();
    if (!event) {
        item->setEnabled(false);
        return;
    }
    // The item shows the event's state, so the wanted state is the other one. (A checkable
    // item has already changed its mark when it was chosen: the mark is set from the event.)
    if (IsEventSignalled(event))
        ResetEvent(event); // suspend serving
    else
        SetEvent(event);
    item->setChecked(!IsEventSignalled(event));
    CloseHandle(event);
}
