// The console object in the host's process: Startup and Shutdown on a real host window, the
// window subclass, the tray refresh and the tray icon's clicks, the wizard step.

#include "console/CConsoleWindow.h"
#include "console/CStartup.h"
#include "console/CStatusDialog.h"
#include "console/ConfigurationHooks.h"
#include "console/ConsoleDisplay.h"
#include "console/ConsoleHost.h"
#include "console/ConsoleIcons.h"
#include "console/ConsoleMessages.h"
#include "console/tests/ConsoleTestSupport.h"
#include "console/tests/FakeSheet.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <filesystem>
#include <thread>

#include <sys/stat.h>

using namespace qv::console;
using namespace qv::console::test;

namespace {

int g_wizardRuns = 0;

class StartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        FakeSheet::Reset();
        g_wizardRuns = 0;
        utility.window = host.Get();
        original = GetWindowLongPtrA(host.Get(), GWLP_WNDPROC);
        console = static_cast<CStartup*>(static_cast<Istartup*>(MakeStartup()));
    }
    void TearDown() override
    {
        console->Shutdown();
        console->Release();
    }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0)
    {
        return SendMessageA(host.Get(), message, wParam, lParam);
    }
    const CConsoleWindow& Window() const { return CConsoleWindow::Instance(); }

    HostWindow host;
    FakeUtility utility;
    UtilityRegistration registration{&utility};
    LONG_PTR original = 0;
    CStartup* console = nullptr;
};

TEST_F(StartupTest, SubclassSeesMessagesFirstAndShutdownGivesTheWindowBack)
{
    utility.unread = 3;
    const long references = utility.refs;
    ASSERT_EQ(console->Startup(&utility), 0);
    EXPECT_NE(GetWindowLongPtrA(host.Get(), GWLP_WNDPROC), original);
    EXPECT_EQ(Host(), &utility);
    EXPECT_EQ(utility.recounts.load(), 1);
    EXPECT_TRUE(Window().Icon().IsAdded());
    EXPECT_EQ(Window().Icon().View(), (TrayView{kIconNewMail, "You have 3 new messages"}));
    ASSERT_NE(console->StatusWindow(), nullptr);
    EXPECT_FALSE(console->StatusWindow()->isVisible());

    Send(WM_COMMAND, kCmdCheckMailNow);                      // the host's own command
    Send(WM_TIMER, kRefreshTimer);                           // the console's timer
    Send(WM_TIMER, 77);                                      // someone else's
    Send(kTrayCallbackMessage, kTrayIconId, 0x0200);         // a mouse move over the icon
    Send(WM_USER + 5, 9);
    EXPECT_TRUE(host.Received(WM_COMMAND, kCmdCheckMailNow));
    EXPECT_FALSE(host.Received(WM_TIMER, kRefreshTimer));
    EXPECT_TRUE(host.Received(WM_TIMER, 77));
    EXPECT_TRUE(host.Received(kTrayCallbackMessage, kTrayIconId));
    EXPECT_TRUE(host.Received(WM_USER + 5, 9));

    EXPECT_EQ(console->Shutdown(), S_OK);
    EXPECT_EQ(GetWindowLongPtrA(host.Get(), GWLP_WNDPROC), original);
    EXPECT_FALSE(Window().Icon().IsAdded());
    EXPECT_EQ(console->StatusWindow(), nullptr);
    EXPECT_EQ(Host(), nullptr);
    EXPECT_EQ(utility.refs.load(), references); // every client let go of the service object
    host.Clear();
    Send(WM_TIMER, kRefreshTimer);
    EXPECT_TRUE(host.Received(WM_TIMER, kRefreshTimer));
}

// The sheet, its dialogs and the status window show the Quorvex icon, not the desktop's generic
// one.
TEST_F(StartupTest, TheConsolesWindowsShowTheQuorvexIcon)
{
    QGuiApplication::setWindowIcon(QIcon());
    ASSERT_EQ(console->Startup(&utility), 0);
    QDialog dialog;
    const QImage shown = dialog.windowIcon().pixmap(32).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, ConsoleIcon(kIconQuorvex).pixmap(32).toImage());
    EXPECT_EQ(console->StatusWindow()->windowIcon().pixmap(32).toImage(), shown);
}

TEST_F(StartupTest, NoWindowNoStart)
{
    utility.window = nullptr;
    EXPECT_EQ(console->Startup(&utility), E_UNEXPECTED);
    EXPECT_EQ(GetWindowLongPtrA(host.Get(), GWLP_WNDPROC), original);
}

TEST_F(StartupTest, RefreshTimerFollowsTheHost)
{
    ASSERT_EQ(console->Startup(&utility), 0);
    EXPECT_EQ(Window().Icon().View().icon, kIconQuorvex);
    utility.unread = 1;
    Send(WM_TIMER, kRefreshTimer);
    EXPECT_EQ(Window().Icon().View(), (TrayView{kIconNewMail, "You have 1 new message"}));
    EXPECT_EQ(Window().SoundRequests(), 1);
    Send(WM_TIMER, kRefreshTimer);
    EXPECT_EQ(Window().SoundRequests(), 1);
    utility.pullFailed = 1;
    Send(WM_TIMER, kRefreshTimer);
    EXPECT_EQ(Window().Icon().View(), (TrayView{kIconPullFailed, "Error"}));
    Send(WM_TIMER, kRefreshTimer);
    EXPECT_EQ(Window().Icon().View(), (TrayView{kIconQuorvex, "Error"}));
}

// A desktop without a notification area: the user is told through the log, and the icon goes
// into one that appears later.
TEST_F(StartupTest, ANotificationAreaThatComesLaterGetsTheIcon)
{
    SetCanShowDialogsForTesting(true);
    bool tray = false;
    CNotifyIcon::SetTrayCheckForTesting([&tray] { return tray; });
    ASSERT_EQ(console->Startup(&utility), 0);
    EXPECT_TRUE(utility.Logged("3 SetupConsole: The desktop has no notification area (system tray)"));
    EXPECT_TRUE(Window().Icon().IsAdded());
    EXPECT_FALSE(Window().Icon().HasTray());

    Send(WM_TIMER, kRefreshTimer);
    EXPECT_FALSE(utility.Logged("appeared"));
    tray = true;
    Send(WM_TIMER, kRefreshTimer);
    EXPECT_TRUE(utility.Logged("2 SetupConsole: A notification area (system tray) appeared"));
    EXPECT_TRUE(Window().Icon().HasTray());
    EXPECT_TRUE(Window().Icon().IsShown());
}

TEST_F(StartupTest, FailedPullAtStartShowsTheErrorIcon)
{
    utility.pullFailed = 1;
    utility.unread = 2;
    ASSERT_EQ(console->Startup(&utility), 0);
    EXPECT_EQ(Window().Icon().View(), (TrayView{kIconPullFailed, "Error"}));
}

TEST_F(StartupTest, CancelledWizardEndsTheStart)
{
    SetCanShowDialogsForTesting(true);
    ConfigurationHooks hooks;
    hooks.wizardMain = [](IUtility*) { return false; };
    SetConfigurationHooks(hooks);
    EXPECT_EQ(console->Startup(&utility), ERROR_CANCELLED);
    EXPECT_EQ(GetWindowLongPtrA(host.Get(), GWLP_WNDPROC), original);
    EXPECT_FALSE(Window().Icon().IsAdded());
    EXPECT_EQ(console->StatusWindow(), nullptr);
}

TEST_F(StartupTest, WithoutADisplayTheWizardIsNotShown)
{
    ConfigurationHooks hooks;
    hooks.wizardMain = [](IUtility*) {
        ++g_wizardRuns;
        return false;
    };
    SetConfigurationHooks(hooks);
    ASSERT_EQ(console->Startup(&utility), 0); // "RunWizard" is missing: the wizard would run
    EXPECT_EQ(g_wizardRuns, 0);
    EXPECT_TRUE(utility.Logged("cannot be shown without a display")) << utility.Logs().size();
    EXPECT_TRUE(Window().Icon().IsAdded());
}

TEST_F(StartupTest, WizardRunsWhereItCanBeShown)
{
    SetCanShowDialogsForTesting(true);
    ConfigurationHooks hooks;
    hooks.wizardMain = [](IUtility*) {
        ++g_wizardRuns;
        return true;
    };
    SetConfigurationHooks(hooks);
    ASSERT_EQ(console->Startup(&utility), 0);
    EXPECT_EQ(g_wizardRuns, 1);
}

TEST_F(StartupTest, StatusFromTheTransactionThread)
{
    SetCanShowDialogsForTesting(true);
    ASSERT_EQ(console->Startup(&utility), 0);
    std::thread transaction([&] {
        EXPECT_EQ(console->ShowStatus(1), S_OK);
        EXPECT_EQ(console->SetStatus("Checking for new messages..."), S_OK);
        EXPECT_EQ(console->SetStatus(nullptr), S_OK);
        EXPECT_EQ(console->SetStatus("Processing new messages..."), S_OK);
    });
    transaction.join();
    CStatusDialog* status = console->StatusWindow();
    ProcessEventsFor(2000, [&] { return status->ShownText() == QStringLiteral("Processing new messages..."); });
    EXPECT_EQ(status->ShownText(), QStringLiteral("Processing new messages..."));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(console->ShowStatus(0), S_OK);
    EXPECT_FALSE(status->isVisible());
    console->Shutdown();
    EXPECT_EQ(console->SetStatus("after"), S_OK);
    EXPECT_EQ(console->ShowStatus(1), S_OK);
}

TEST_F(StartupTest, DoubleClickWithWaitingMailStartsTheProgramInItsFolder)
{
    const std::string folder = qv::test::MakeTempDir("mail app");
    const std::string program = folder + "/reader";
    const std::string out = qv::test::MakeTempDir("out") + "/started in";
    qv::test::WriteFile(program, "#!/bin/sh\npwd > \"$1\"\n");
    chmod(program.c_str(), 0755);
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications]\n@=\"\"\n\"program\"=\"" +
                   program + "\"\n\"arguments\"=\"\\\"" + out + "\\\"\"\n");
    utility.unread = 3;
    ASSERT_EQ(console->Startup(&utility), 0);
    Send(kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_EQ(Window().Icon().View(), (TrayView{kIconQuorvex, "Quorvex"})); // at once
    EXPECT_EQ(Window().State().LastCount(), 3);
    ProcessEventsFor(5000, [&] { return std::filesystem::exists(out) && !qv::test::ReadFile(out).empty(); });
    EXPECT_EQ(qv::test::ReadFile(out), folder + "\n");
}

TEST_F(StartupTest, DoubleClickWhenTheMailProgramCannotStartKeepsTheNewMailIcon)
{
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications]\n@=\"\"\n"
                   "\"program\"=\"/no/such/reader\"\n\"arguments\"=\"\"\n");
    utility.unread = 3;
    std::vector<std::string> boxes;
    qv::resources::SetMessageBoxLogger([&](const std::string&, const std::string& text) { boxes.push_back(text); });
    ASSERT_EQ(console->Startup(&utility), 0);
    Send(kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    qv::resources::SetMessageBoxLogger({});
    EXPECT_EQ(Window().Icon().View(), (TrayView{kIconNewMail, "You have 3 new messages"}));
    EXPECT_EQ(boxes, std::vector<std::string>{"The file or registry entry was not found."});
}

TEST_F(StartupTest, DoubleClickOpensTheSheetOnTheRightPage)
{
    SetCanShowDialogsForTesting(true);
    FakeSheet::Install();
    ASSERT_EQ(console->Startup(&utility), 0);
    Send(kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_EQ(FakeSheet::Journal(), "made;start 0;modal;gone;");
    FakeSheet::Clear();
    utility.pullFailed = 1;
    Send(WM_TIMER, kRefreshTimer);
    Send(kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_EQ(FakeSheet::Journal(), "made;start 1;modal;gone;");
}

} // namespace
