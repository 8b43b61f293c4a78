// The set-up wizard and the configuration sheet on a real desktop: an X server of the test's own
// (Xvfb) with a window manager (openbox). A box or dialog that a page, the wizard or the sheet
// opens belongs to the window that opened it (its transient), and the window manager shows it in
// front of that window and makes it the active one, so that the user can answer it. The keys a
// person presses (xdotool, through the X server) do what they do in every program: Escape is
// Cancel, Enter the default button, Ctrl+Tab the next tab. With a notification area (trayer),
// the tray menu stays alive while the sheet is open.

#include "console/CConsoleWindow.h"
#include "console/CStartup.h"
#include "console/CStatusDialog.h"
#include "console/CTrayMenu.h"
#include "console/ConfigurationHooks.h"
#include "console/ConsoleHost.h"
#include "console/ConsoleMessages.h"
#include "console/CCheckListBoxEx.h"
#include "console/accounts/CEmailOptionsTab.h"
#include "console/accounts/CMailSettingsPage.h"
#include "console/poptest/CPopTestForm.h"
#include "console/poptest/tests/PopTestSupport.h"
#include "console/schedule/CScheduleDialog.h"
#include "console/schedule/scheduletab.h"
#include "console/schedule/tests/PageTestHost.h"
#include "console/sheet/CSetupDialog.h"
#include "console/sheet/SetupWizard.h"
#include "console/sheet/SheetHelp.h"
#include "console/sheet/SheetStrings.h"
#include "console/tests/ConsoleTestSupport.h"
#include "host/CPullMailSchedule.h"
#include "mailstore/CAccountRecord.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/DesktopPeers.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/window/MessageBoxUi.h"
#include "popfetch/tests/ScriptedPopPeer.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace qv::console::test {
namespace {

using qv::test::X11Windows;

// One account, so that the E-mail Accounts tab has a line.
constexpr const char* kSettings = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\POP3]\n"
                                  "\"Class\"=\"{00000000-0000-0000-0000-000000000000}\"\n";

// The smallest screen the console is made for.
constexpr const char* kScreen = "800x600";

// The desktop of the whole program: the Qt application is made once, on it.
struct Desktop {
    qv::test::XvfbDisplay display;
    qv::test::OpenboxSession windowManager;
    std::string unavailable; // why there is none
};

// Started at the first test; the window manager and the server stop when the program ends.
Desktop& TheDesktop()
{
    static Desktop desktop;
    static const bool started = [] {
        if (!desktop.display.Start(&desktop.unavailable, kScreen) ||
            !desktop.windowManager.Start(desktop.display.Name(), &desktop.unavailable))
            return false;
        setenv("DISPLAY", desktop.display.Name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        EnsureApplication();
        return true;
    }();
    (void)started;
    return desktop;
}

// Where a window that a frame opened stands among the windows of the desktop.
struct Opened {
    bool shown = false;
    QString title;
    bool qtTransient = false; // its Qt window's transient parent is the frame's
    bool xTransient = false;  // the X server's WM_TRANSIENT_FOR names the frame
    bool active = false;      // the window manager made it the active window
    bool inFront = false;     // it stands above the frame
};

class DesktopTest : public testing::Test {
protected:
    // Before any fixture makes the Qt application: it is made on the desktop.
    static void SetUpTestSuite() { TheDesktop(); }

    void SetUp() override
    {
        if (!TheDesktop().unavailable.empty())
            GTEST_SKIP() << TheDesktop().unavailable;
        ASSERT_TRUE(qv::window::InstallMessageBoxPresenter());
        // Boxes are shown on the desktop again: the box recorder of an earlier test leaves none.
        qv::resources::SetMessageBoxPresenter(qv::window::ShowMessageBox);
        ImportRegistry(kSettings);
        // No help pages: Help answers with its box.
        SetHelpFolderForTesting(QString::fromStdString(qv::test::MakeTempDir("help")));
    }
    void TearDown() override { SetHelpFolderForTesting({}); }

    // Runs the frame modally; once the window manager made it active, does what opens another
    // window, notes where that window stands and closes it, then ends the frame.
    Opened OpenFrom(CBaseSetupSheet* frame, const std::function<void()>& open)
    {
        Opened seen;
        X11Windows windows(TheDesktop().display.Name());
        QTimer poll;
        QElapsedTimer waited;
        bool opening = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (waited.elapsed() > 20'000) {
                poll.stop();
                frame->EndAsCancelled();
                return;
            }
            if (!opening) {
                if (windows.ActiveWindow() != frame->winId())
                    return;
                opening = true;
                // Opened from the frame's own event loop; it runs its own until it is closed.
                QTimer::singleShot(0, frame, open);
                return;
            }
            QWidget* other = QApplication::activeModalWidget();
            if (!other || other == frame || !other->isVisible())
                return;
            const X11Windows::Id id = other->winId();
            // The window manager takes a moment to map and focus it.
            if (windows.ActiveWindow() != id && waited.elapsed() < 10'000)
                return;
            poll.stop();
            seen.shown = true;
            seen.title = other->windowTitle();
            seen.qtTransient = other->windowHandle()->transientParent() == frame->windowHandle();
            seen.xTransient = windows.TransientFor(id) == frame->winId();
            seen.active = windows.ActiveWindow() == id;
            const std::vector<X11Windows::Id> stacking = windows.Stacking();
            const auto above = std::find(stacking.begin(), stacking.end(), id);
            const auto below = std::find(stacking.begin(), stacking.end(), frame->winId());
            seen.inFront = above != stacking.end() && below != stacking.end() && above > below;
            if (auto* dialog = qobject_cast<QDialog*>(other))
                dialog->done(0);
            QTimer::singleShot(0, frame, [frame] { frame->EndAsCancelled(); });
        });
        waited.start();
        poll.start(50);
        frame->RunModal();
        return seen;
    }

    PageTestHost m_host;
};

void ExpectInFront(const Opened& seen, const char* title)
{
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, title);
    EXPECT_TRUE(seen.qtTransient);
    EXPECT_TRUE(seen.xTransient);
    EXPECT_TRUE(seen.active);
    EXPECT_TRUE(seen.inFront);
}

// The set-up wizard, or the configuration sheet.
std::unique_ptr<CBaseSetupSheet> MakeFrame(bool wizard)
{
    if (wizard)
        return MakeSetupWizard();
    return std::make_unique<CSetupDialog>(kStrSheetProductName, nullptr, 0);
}

// Runs xdotool on the test's desktop with these arguments; its output, or nothing when it failed.
QString XdoTool(const QStringList& arguments)
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(TheDesktop().display.Name()));
    xdotool.setProcessEnvironment(environment);
    xdotool.start("xdotool", arguments);
    if (!xdotool.waitForFinished(10'000) || xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0)
        return {};
    const QString output = QString::fromLocal8Bit(xdotool.readAllStandardOutput());
    return output.isEmpty() ? QStringLiteral("\n") : output;
}

// Presses keys as a person does, through the X server, into the active window ("ctrl+Tab",
// "Escape", "Return"); true when xdotool did.
bool PressKeys(const QString& keys)
{
    if (XdoTool({"key", "--delay", "40", keys}).isEmpty())
        return false;
    // The keys reach the program through its own connection to the server.
    ProcessEventsFor(300);
    return true;
}

// Clicks a mouse button at a point of the screen, through the X server.
bool ClickAt(QPoint where, int button = 1)
{
    if (XdoTool({"mousemove", "--sync", QString::number(where.x()), QString::number(where.y()), "click",
                 QString::number(button)})
            .isEmpty())
        return false;
    ProcessEventsFor(300);
    return true;
}

// Runs the frame modally; once the window manager made it active, runs the person's part (keys,
// clicks, checks) from inside the frame's loop, then ends the frame unless the part did. The
// frame's result.
int Drive(CBaseSetupSheet* frame, const std::function<void()>& person)
{
    QTimer::singleShot(0, frame, [frame, person] {
        X11Windows windows(TheDesktop().display.Name());
        ProcessEventsFor(20'000, [&] { return windows.ActiveWindow() == frame->winId(); });
        EXPECT_EQ(windows.ActiveWindow(), frame->winId()) << "the window manager did not make the frame active";
        person();
        if (frame->isVisible())
            frame->EndAsCancelled();
    });
    return frame->RunModal();
}

QPoint CentreOf(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

class DesktopKeysTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        // Once a day at 06:30, every day: the panel that Escape used to take away.
        m_schedule.SetPeriod(6, 30, 6, 30);
        m_schedule.SetInterval(60);
        m_schedule.SetDays(0x7f);
        m_schedule.SetSuspend(0);
        m_host.schedule = &m_schedule;
        // After the desktop's presenter: the boxes are recorded and answered, not shown.
        m_recorder.emplace();
    }
    void TearDown() override
    {
        m_recorder.reset();
        DesktopTest::TearDown();
    }
    BoxRecorder& Boxes() { return *m_recorder; }

    CPullMailSchedule m_schedule{nullptr};
    std::optional<BoxRecorder> m_recorder;
};

// Escape inside the schedule panel (after a click on one of its weekday boxes) is the frame's
// Cancel: the wizard asks whether to quit, the sheet closes without storing; the panel stays
// where it is. Enter there presses the default button.
TEST_F(DesktopKeysTest, EscapeInTheSchedulePanelIsTheFramesCancel)
{
    SetWizardMode(true);
    Boxes().answer = IDNO; // "Quit now?" No: the wizard stays
    auto wizard = MakeSetupWizard();
    CBaseSetupSheet* frame = wizard.get();
    int stepAfterEnter = -1;
    bool panelShown = false;
    Drive(frame, [&] {
        ASSERT_TRUE(frame->SetActivePageById(kPageSchedule));
        ProcessEventsFor(200);
        auto* panel = frame->GetActivePage()->findChild<CScheduleDialog*>();
        ASSERT_NE(panel, nullptr);
        // The wizard shows the stored daily schedule.
        ASSERT_TRUE(ClickAt(CentreOf(panel->OnceDay(1))));
        EXPECT_FALSE(panel->OnceDay(1)->isChecked()) << "the click reached the box";
        ASSERT_TRUE(PressKeys("Escape"));
        panelShown = panel->isVisible();
        ASSERT_TRUE(PressKeys("Return"));
        stepAfterEnter = frame->GetActiveIndex();
    });
    EXPECT_TRUE(panelShown);
    ASSERT_EQ(Boxes().boxes.size(), 1u);
    EXPECT_EQ(Boxes().boxes[0].rfind("Quorvex Setup: Setup is not yet complete.", 0), 0u) << Boxes().boxes[0];
    EXPECT_EQ(stepAfterEnter, frame->FindPageById(kPagePrintingInstructions)) << "Enter is Next";
    EXPECT_EQ(m_schedule.GetDays(), 0x7fu & ~0x2u) << "Next stored what the panel showed";

    SetWizardMode(false);
    Boxes().boxes.clear();
    m_schedule.SetDays(0x7f);
    CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
    ASSERT_TRUE(sheet.SetActivePageById(kPageSchedule));
    bool sheetPanelShown = true;
    const int result = Drive(&sheet, [&] {
        auto* panel = static_cast<scheduletab*>(sheet.GetActivePage())->Host().Dialog();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(ClickAt(CentreOf(panel->OnceDay(3))));
        ASSERT_TRUE(PressKeys("Escape"));
        sheetPanelShown = panel->isVisible();
    });
    EXPECT_EQ(result, CBaseSetupSheet::kCancelled);
    EXPECT_EQ(m_schedule.GetDays(), 0x7fu) << "Cancel stores nothing";
    EXPECT_TRUE(Boxes().boxes.empty());
}

// Enter presses the default button of every frame: Next on a step (with the focus on Next, or in
// the schedule panel), Finish on the last step, OK on the sheet's Schedule tab; Alt+F is Finish.
TEST_F(DesktopKeysTest, EnterPressesTheDefaultButton)
{
    SetWizardMode(true);
    struct Row {
        const char* label;
        const char* keys;
    };
    for (const Row& row : {Row{"Enter", "Return"}, Row{"Alt+F", "alt+f"}}) {
        SCOPED_TRACE(row.label);
        SetWizardMode(true);
        auto wizard = MakeSetupWizard();
        CBaseSetupSheet* frame = wizard.get();
        int afterFirst = -1;
        const int result = Drive(frame, [&] {
            frame->NextButton()->setFocus();
            ASSERT_TRUE(PressKeys("Return"));
            afterFirst = frame->GetActiveIndex();
            ASSERT_TRUE(frame->SetActivePageById(kPageFinish));
            ASSERT_TRUE(PressKeys(row.keys));
        });
        EXPECT_EQ(afterFirst, 1) << "Enter on the first step is Next";
        EXPECT_EQ(result, CBaseSetupSheet::kWizardFinished);
    }

    SetWizardMode(false);
    CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
    ASSERT_TRUE(sheet.SetActivePageById(kPageSchedule));
    const int result = Drive(&sheet, [&] {
        auto* panel = static_cast<scheduletab*>(sheet.GetActivePage())->Host().Dialog();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(ClickAt(CentreOf(panel->OnceDay(0))));
        ASSERT_TRUE(PressKeys("Return"));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_schedule.GetDays(), 0x7eu) << "OK stored the panel";
}

// What has the keyboard focus: a button's text, else the widget's object name.
std::string Focused()
{
    QWidget* w = QApplication::focusWidget();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    return w ? w->objectName().toStdString() + "/" + w->metaObject()->className() : "<none>";
}

// The Tab key goes through the page's controls first, then through the frame's buttons in the
// order they stand, Help last (Apply is off), and on the sheet to its tabs: in the wizard's
// Connection Test step and on the sheet's tab.
TEST_F(DesktopKeysTest, TabGoesThroughThePageThenTheButtonsInTheirOrder)
{
    struct Row {
        bool wizard;
        std::vector<std::string> order; // from Start Test on
    };
    const Row rows[] = {
        {true, {"&Start Test", "< &Back", "&Next >", "Cancel", "&Help", "&Start Test"}},
        {false, {"&Start Test", "&Test all accounts", "Test accounts with &errors", "OK", "Cancel", "&Help", "/QTabBar"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wizard ? "wizard" : "sheet");
        SetWizardMode(row.wizard);
        const std::unique_ptr<CBaseSetupSheet> owned = MakeFrame(row.wizard);
        CBaseSetupSheet* frame = owned.get();
        std::vector<std::string> order;
        Drive(frame, [&] {
            ASSERT_TRUE(frame->SetActivePageById(kPageConnectionTest));
            auto* start = frame->GetActivePage()->findChild<QAbstractButton*>("1048");
            ASSERT_NE(start, nullptr);
            start->setFocus();
            ProcessEventsFor(200);
            order.push_back(Focused());
            for (std::size_t i = 1; i < row.order.size(); ++i) {
                ASSERT_TRUE(PressKeys("Tab"));
                order.push_back(Focused());
            }
        });
        EXPECT_EQ(order, row.order);
    }
}

// Ctrl+Tab and Ctrl+PgDown go to the next tab, Ctrl+Shift+Tab and Ctrl+PgUp to the one before,
// round at either end.
TEST_F(DesktopKeysTest, TheTabKeysChangeTabs)
{
    SetWizardMode(false);
    CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
    ASSERT_TRUE(sheet.SetActivePage(0));
    const int last = sheet.GetPageCount() - 1;
    struct Row {
        const char* keys;
        int tab;
    };
    const Row rows[] = {{"ctrl+Tab", 1}, {"ctrl+Next", 2}, {"ctrl+shift+Tab", 1}, {"ctrl+Prior", 0},
                        {"ctrl+shift+Tab", last}, {"ctrl+Tab", 0}};
    std::vector<int> tabs;
    Drive(&sheet, [&] {
        for (const Row& row : rows) {
            ASSERT_TRUE(PressKeys(row.keys));
            tabs.push_back(sheet.GetActiveIndex());
        }
    });
    std::vector<int> expected;
    for (const Row& row : rows)
        expected.push_back(row.tab);
    EXPECT_EQ(tabs, expected);
    EXPECT_EQ(sheet.TabBar()->currentIndex(), 0);
}

// A notification area (trayer) on the desktop, and the console started on a host window with
// its tray icon there.
class DesktopTrayTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(TheDesktop().display.Name()));
        m_tray.setProcessEnvironment(environment);
        m_tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                                "--SetDockType", "true"});
        if (!m_tray.waitForStarted(10'000))
            GTEST_SKIP() << "trayer cannot be started (package trayer)";
        ProcessEventsFor(20'000, [] { return QSystemTrayIcon::isSystemTrayAvailable(); });
        ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
        SetWizardMode(false);
        ConfigurationHooks hooks = GetConfigurationHooks();
        m_hooks = hooks;
        hooks.makeSheet = &MakeConfigurationSheet;
        SetConfigurationHooks(hooks);
        m_utility.window = m_window.Get();
        m_console = static_cast<CStartup*>(static_cast<Istartup*>(MakeStartup()));
        ASSERT_EQ(m_console->Startup(&m_utility), 0);
        // trayer's panel, as wide as the icons it holds: once it holds the console's icon.
        ProcessEventsFor(20'000, [this] { return !TrayPanel().isEmpty(); });
    }

    // Where trayer's panel stands on the screen; empty until it shows an icon.
    static QRect TrayPanel()
    {
        const QStringList ids = XdoTool({"search", "--classname", "^panel$"}).split('\n', Qt::SkipEmptyParts);
        if (ids.isEmpty())
            return {};
        QRect panel;
        for (const QString& line : XdoTool({"getwindowgeometry", "--shell", ids.first()}).split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X="))
                panel.moveLeft(value.toInt());
            else if (line.startsWith("Y="))
                panel.moveTop(value.toInt());
            else if (line.startsWith("WIDTH="))
                panel.setWidth(value.toInt());
            else if (line.startsWith("HEIGHT="))
                panel.setHeight(value.toInt());
        }
        return panel.width() > 1 ? panel : QRect();
    }
    void TearDown() override
    {
        if (m_console) {
            m_console->Shutdown();
            m_console->Release();
            SetConfigurationHooks(m_hooks);
        }
        if (m_tray.state() != QProcess::NotRunning) {
            m_tray.terminate();
            m_tray.waitForFinished(5000);
        }
        DesktopTest::TearDown();
    }

    QProcess m_tray;
    HostWindow m_window;
    FakeUtility m_utility;
    CStartup* m_console = nullptr;
    ConfigurationHooks m_hooks;
};

// While the sheet is open, a right click on the icon shows the tray menu: Configure and Exit
// greyed, Check for Mail Now and the others reachable.
TEST_F(DesktopTrayTest, TheTrayMenuWorksWhileTheSheetIsOpen)
{
    const QRect icon = TrayPanel();
    ASSERT_FALSE(icon.isEmpty()) << "the icon is not in the notification area";
    CTrayMenu& menu = CTrayMenu::Instance();
    bool shown = false, configure = true, exit = true, checkMail = false;
    QTimer::singleShot(0, [&] {
        ProcessEventsFor(20'000, [&] { return menu.HasSheet() && QApplication::activeWindow(); });
        EXPECT_TRUE(menu.HasSheet());
        ASSERT_TRUE(ClickAt(icon.center(), 3));
        ProcessEventsFor(10'000, [&] { return menu.MainMenu() && menu.MainMenu()->isVisible(); });
        shown = menu.MainMenu() && menu.MainMenu()->isVisible();
        if (shown) {
            configure = menu.Item(kCmdConfigure)->isEnabled();
            exit = menu.Item(kCmdExit)->isEnabled();
            checkMail = menu.Item(kCmdCheckMailNow)->isEnabled();
            menu.MainMenu()->hide();
        }
        menu.EndConfiguration();
    });
    // The tray menu's Configure: the sheet runs until the timer above ends it.
    SendMessageA(m_window.Get(), WM_COMMAND, kCmdConfigure, 0);
    EXPECT_FALSE(menu.HasSheet());
    EXPECT_TRUE(shown) << "a right click on the icon showed no menu";
    EXPECT_FALSE(configure);
    EXPECT_FALSE(exit);
    EXPECT_TRUE(checkMail);
}

// The status window comes up minimised when a check starts and leaves the keyboard to the window
// the user works in: an Escape meant for that window does not cancel the check. Restored, the
// status window takes Escape as its Cancel, and the log says who cancelled.
TEST(DesktopStatusWindowTest, ShowingItLeavesTheKeyboardWhereTheUserWorks)
{
    if (!TheDesktop().unavailable.empty())
        GTEST_SKIP() << TheDesktop().unavailable;
    FakeUtility utility;
    utility.transactionRunning = 1;
    UtilityRegistration registration(&utility);
    qv::console::SetHost(&utility);
    X11Windows windows(TheDesktop().display.Name());
    QDialog work;
    work.setWindowTitle("Work");
    work.resize(320, 200);
    work.show();
    ProcessEventsFor(300);
    // The user turns to it: the window manager makes it the window the keys go to.
    XdoTool({"windowactivate", "--sync", QString::number(work.winId())});
    ProcessEventsFor(20'000, [&] { return windows.ActiveWindow() == work.winId(); });
    ASSERT_EQ(windows.ActiveWindow(), work.winId());
    {
        CStatusDialog status(nullptr);
        ASSERT_TRUE(status.Create());
        status.ShowStatus(true);
        status.SetStatusText("Retrieving message 3 of 5");
        ProcessEventsFor(1500);
        EXPECT_TRUE(status.isVisible());
        EXPECT_TRUE(status.isMinimized());
        EXPECT_EQ(windows.ActiveWindow(), work.winId());
        ASSERT_TRUE(PressKeys("Escape"));
        ProcessEventsFor(2000, [&] { return !work.isVisible(); });
        EXPECT_FALSE(work.isVisible()); // the Escape was the work window's
        EXPECT_EQ(utility.cancels.load(), 0);
        EXPECT_TRUE(utility.Logs().empty());

        status.showNormal();
        ProcessEventsFor(300);
        XdoTool({"windowactivate", "--sync", QString::number(status.winId())});
        ProcessEventsFor(20'000, [&] { return windows.ActiveWindow() == status.winId(); });
        ASSERT_EQ(windows.ActiveWindow(), status.winId());
        ASSERT_TRUE(PressKeys("Escape"));
        ProcessEventsFor(2000, [&] { return utility.cancels.load() == 1; });
        EXPECT_EQ(utility.cancels.load(), 1);
        EXPECT_TRUE(utility.Logged("The user cancelled the mail check in the status window (Escape key), during "
                                   "\"Retrieving message 3 of 5\"."));
        EXPECT_TRUE(status.isVisible());
    }
    qv::console::SetHost(nullptr);
}

TEST_F(DesktopTest, TheWizardsBoxesOpenInFrontOfIt)
{
    struct Row {
        const char* label;
        std::function<void(CBaseSetupSheet*)> open;
        const char* title;
    };
    const Row rows[] = {
        {"Help on the welcome step", [](CBaseSetupSheet* wizard) { wizard->PressHelp(); }, "Quorvex"},
        {"Cancel: quit now?", [](CBaseSetupSheet* wizard) { wizard->PressCancel(); }, "Quorvex Setup"},
        {"Add Server on the accounts step",
         [](CBaseSetupSheet* wizard) {
             ASSERT_TRUE(wizard->SetActivePageById(kPageEmailAccounts));
             auto* step = dynamic_cast<CMailSettingsPage*>(wizard->GetActivePage());
             ASSERT_NE(step, nullptr);
             step->Tab()->OnAdd();
         },
         "Add New Account"},
    };
    SetWizardMode(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto wizard = MakeSetupWizard();
        CBaseSetupSheet* frame = wizard.get();
        ExpectInFront(OpenFrom(frame, [&] { row.open(frame); }), row.title);
    }
}

TEST_F(DesktopTest, TheSheetsDialogsOpenInFrontOfIt)
{
    SetWizardMode(false);
    CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
    ASSERT_TRUE(sheet.SetActivePageById(kPageEmailAccounts));
    ExpectInFront(OpenFrom(&sheet, [&] { static_cast<CEmailOptionsTab*>(sheet.GetActivePage())->OnAdd(); }),
                  "Add New Account");
}


constexpr const char* kPop3Key = "Software\\Zantor\\Quorvex\\Services\\Servers\\POP3";

// A POP3 account as the relay leaves it: switched off after `failures` failed log-ons (status 3)
// when it is disabled with failures.
void AddAccount(const std::string& server, const char* name, const char* password, bool enabled, int failures = 0)
{
    CAccountRecord record(name, password, enabled ? 1 : 0);
    for (int i = 0; i < failures; ++i)
        record.UpdateFailure(3);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kPop3Key) + "\\" + server).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_TRUE(record.Write(key));
    RegCloseKey(key);
}

// The stored account as "password enabled=E status=S count=C".
std::string StoredAccount(const std::string& server, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kPop3Key) + "\\" + server).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return "<missing>";
    CAccountRecord record;
    const bool read = record.Read(key, name);
    RegCloseKey(key);
    if (!read)
        return "<missing>";
    return std::string(record.GetPassword()) + " enabled=" + (record.IsEnabled() ? "1" : "0") +
           " status=" + std::to_string(record.GetFailureStatus()) +
           " count=" + std::to_string(record.GetFailureCount());
}

// Types text as a person does, through the X server, into the focused field.
bool TypeText(const QString& text)
{
    if (XdoTool({"type", "--delay", "20", text}).isEmpty())
        return false;
    ProcessEventsFor(300);
    return true;
}

// No dialog or box stands in front of the frame (the wizard runs modally itself).
bool NothingInFrontOf(const QWidget* frame)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == frame;
}

// Runs act on the next modal window (a dialog or a box) that opens in front of opener, once the
// window manager has made it the active window, from inside that window's own event loop.
void WhenModalShown(QWidget* opener, std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer(qApp);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [poll, opener, act, waited] {
        QWidget* modal = QApplication::activeModalWidget();
        if (waited->elapsed() > 30'000) {
            poll->deleteLater();
            return;
        }
        if (!modal || modal == opener || !modal->isVisible())
            return;
        X11Windows windows(TheDesktop().display.Name());
        if (windows.ActiveWindow() != modal->winId() && waited->elapsed() < 10'000)
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start(50);
}

// Every Alt key of the account dialog goes to its own control, in both forms: Alt+O to "Confirm
// Password", where it pressed OK (which, with the confirmation half typed, said the passwords
// differ).
TEST_F(DesktopKeysTest, AltOGoesToConfirmPasswordInTheAccountDialog)
{
    AddAccount("mail.example.org", "alice", "Secret-1", true);
    SetWizardMode(false);
    struct Row {
        const char* opens; // the E-mail Accounts tab's key
        const char* title;
    };
    for (const Row& row : {Row{"alt+s", "Add New Account"}, Row{"alt+e", "Edit Account"}}) {
        SCOPED_TRACE(row.title);
        CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
        ASSERT_TRUE(sheet.SetActivePageById(kPageEmailAccounts));
        QString title;
        std::string focused;
        bool stayed = false;
        Drive(&sheet, [&] {
            WhenModalShown(&sheet, [&](QWidget* dialog) {
                title = dialog->windowTitle();
                PressKeys("alt+p");
                TypeText("half");
                PressKeys("alt+o");
                focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
                TypeText("ha");
                stayed = dialog->isVisible();
                if (auto* d = qobject_cast<QDialog*>(dialog); d && d->isVisible())
                    d->reject();
            });
            ASSERT_TRUE(PressKeys(row.opens));
            ProcessEventsFor(20'000, [&] { return !title.isEmpty() && NothingInFrontOf(&sheet); });
        });
        EXPECT_EQ(title, row.title);
        EXPECT_EQ(focused, "1077") << "Alt+O did not reach \"Confirm Password\"";
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(Boxes().boxes.empty()) << Boxes().boxes.front();
    }
}

// The row of the accounts list whose text begins with the account's name.
int RowOf(const CCheckListBoxEx* list, const QString& account)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().startsWith(account + " on "))
            return row;
    }
    return -1;
}

// The ways back that the switched-off account's note offers, by keys: Edit (Alt+E) with the
// right password in both fields and Enter switches it on, as the dialog says, with its failures
// forgotten; ticking another (the space bar) and Apply (Alt+A) switches that one on with its
// count of failures started again, so that its next failed check does not switch it off at once.
TEST_F(DesktopKeysTest, TheWaysBackOfASwitchedOffAccountSwitchItOn)
{
    AddAccount("mail.example.org", "bob", "wrong", false, 4);
    AddAccount("mail.example.org", "carol", "c", false, 4);
    SetWizardMode(false);
    CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
    ASSERT_TRUE(sheet.SetActivePageById(kPageEmailAccounts));
    bool noteShown = false;
    QString bobAfterEdit;
    int bobChecked = -1;
    Drive(&sheet, [&] {
        auto* tab = static_cast<CEmailOptionsTab*>(sheet.GetActivePage());
        CCheckListBoxEx* list = tab->List();
        ASSERT_GE(RowOf(list, "bob"), 0);
        list->setCurrentRow(RowOf(list, "bob"));
        list->setFocus();
        bool closed = false;
        WhenModalShown(&sheet, [&](QWidget* dialog) {
            const auto* note = dialog->findChild<QLabel*>("SwitchedOffNote");
            noteShown = note && note->isVisible();
            for (const char* field : {"alt+p", "alt+o"}) {
                PressKeys(field);
                PressKeys("ctrl+a");
                TypeText("right");
            }
            PressKeys("Return");
            ProcessEventsFor(2000, [dialog] { return !dialog->isVisible(); });
            if (auto* d = qobject_cast<QDialog*>(dialog); d && d->isVisible())
                d->reject();
            closed = true;
        });
        ASSERT_TRUE(PressKeys("alt+e"));
        ProcessEventsFor(20'000, [&] { return closed && NothingInFrontOf(&sheet); });
        ASSERT_GE(RowOf(list, "bob"), 0);
        bobAfterEdit = list->item(RowOf(list, "bob"))->text();
        bobChecked = list->GetCheck(RowOf(list, "bob"));

        ASSERT_GE(RowOf(list, "carol"), 0);
        list->setCurrentRow(RowOf(list, "carol"));
        list->setFocus();
        ASSERT_TRUE(PressKeys("space"));
        ASSERT_TRUE(PressKeys("alt+a"));
    });
    EXPECT_TRUE(noteShown) << "the dialog did not say how the account comes back";
    EXPECT_EQ(bobAfterEdit, "bob on mail.example.org");
    EXPECT_EQ(bobChecked, 1);
    EXPECT_EQ(StoredAccount("mail.example.org", "bob"), "right enabled=1 status=0 count=0");
    EXPECT_EQ(StoredAccount("mail.example.org", "carol"), "c enabled=1 status=0 count=0");
    EXPECT_TRUE(Boxes().boxes.empty()) << Boxes().boxes.front();
}

// The longest account name a mail server takes, without a blank.
const std::string kLongName = [] {
    std::string name = "firstname.lastname.department@subsidiary.example-company.com";
    while (name.size() < 248)
        name.insert(0, "x");
    return name;
}();

// What of the window lies outside the screen: the window with its frame, each visible control,
// each tab.
std::vector<std::string> OffScreen(QWidget* window)
{
    const QRect screen = window->screen()->geometry();
    std::vector<std::string> outside;
    if (!screen.contains(window->frameGeometry()))
        outside.push_back("the window");
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow())
            continue;
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!screen.contains(r)) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            outside.push_back((button ? button->text() : w->objectName()).toStdString() + "/" +
                              w->metaObject()->className());
        }
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QRect tab(tabs->mapToGlobal(tabs->tabRect(i).topLeft()), tabs->tabRect(i).size());
                if (!screen.contains(tab))
                    outside.push_back("tab " + tabs->tabText(i).toStdString());
            }
        }
    }
    return outside;
}

// A connection test of an account whose name is as long as a mail server takes: the line under
// the lights shows what fits (the tooltip the whole), the failure box wraps the name, and the
// wizard and the sheet keep their size, so that on a screen of 800x600 everything stays on it:
// Help, Cancel, the About tab, the schedule's "Sat" and "24 hrs/day".
TEST_F(DesktopTest, AConnectionTestOfALongNameKeepsEveryWindowOnTheScreen)
{
    RegisterPop3Service(kTestDepotClass);
    AddAccount("127.0.0.1", kLongName.c_str(), "wrong", true);
    qv::test::ScriptedPopPeer peer{qv::test::ScriptedPopPeer::Options{}};
    DepotClass depot(kTestDepotClass, peer.Port());
    qv::test::SetProductString("HostsFile", qv::test::TestDir() + "/hosts");
    CPopTestForm::SetInternetCheckForTesting([] { return DWORD{ERROR_SUCCESS}; });
    CPullMailSchedule schedule(nullptr);
    schedule.SetPeriod(8, 0, 17, 0);
    schedule.SetSuspend(0); // intervals: the panel shows its days and "24 hrs/day"
    m_host.schedule = &schedule;
    ASSERT_EQ(QApplication::primaryScreen()->size(), QSize(800, 600));
    for (const bool wizardMode : {true, false}) {
        SCOPED_TRACE(wizardMode ? "wizard" : "sheet");
        SetWizardMode(wizardMode);
        const std::unique_ptr<CBaseSetupSheet> owned = MakeFrame(wizardMode);
        CBaseSetupSheet* frame = owned.get();
        QSize before, after;
        QString shownLine, lineTip, boxText;
        QRect boxFrame;
        std::vector<std::string> outside, outsideOnSchedule;
        Drive(frame, [&] {
            ASSERT_TRUE(frame->SetActivePageById(kPageConnectionTest));
            ProcessEventsFor(300);
            before = frame->size();
            auto* form = dynamic_cast<CPopTestForm*>(frame->GetActivePage());
            ASSERT_NE(form, nullptr);
            WhenModalShown(frame, [&](QWidget* box) {
                boxFrame = box->frameGeometry();
                if (auto* message = qobject_cast<QMessageBox*>(box))
                    boxText = message->text();
                const auto* line = form->findChild<QLabel*>("1232");
                shownLine = line->text();
                lineTip = line->toolTip();
                PressKeys("Return");
            });
            form->findChild<QPushButton*>("1048")->click();
            ProcessEventsFor(60'000, [&] { return !boxText.isEmpty() && !form->IsRunning() && NothingInFrontOf(frame); });
            ProcessEventsFor(500);
            after = frame->size();
            outside = OffScreen(frame);
            ASSERT_TRUE(frame->SetActivePageById(kPageSchedule));
            ProcessEventsFor(300);
            outsideOnSchedule = OffScreen(frame);
        });
        EXPECT_EQ(after, before) << "the window changed its size";
        EXPECT_EQ(outside, std::vector<std::string>{});
        EXPECT_EQ(outsideOnSchedule, std::vector<std::string>{});
        EXPECT_EQ(shownLine.toStdString(), kLongName + "@127.0.0.1");
        EXPECT_EQ(lineTip.toStdString(), kLongName + "@127.0.0.1") << "the line is cut without its tooltip";
        EXPECT_TRUE(QApplication::primaryScreen()->geometry().contains(boxFrame)) << "the box reaches off the screen";
        EXPECT_TRUE(boxText.remove(QChar(0x200B)).contains(QString::fromStdString(kLongName)))
            << boxText.toStdString();
    }
    CPopTestForm::SetInternetCheckForTesting({});
    m_host.schedule = nullptr;
}
} // namespace
} // namespace qv::console::test
