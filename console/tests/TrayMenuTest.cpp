// The tray menus and their commands: what is greyed and default, the Suspend Hook item, the
// last-check menu, the configuration sheet while one is open, Exit, and the service client.

#include "console/CServiceClient.h"
#include "console/CStartup.h"
#include "console/CTrayMenu.h"
#include "console/ConsoleDisplay.h"
#include "console/ConsoleMessages.h"
#include "console/ConsoleSettings.h"
#include "console/tests/ConsoleTestSupport.h"
#include "console/tests/FakeSheet.h"
#include "platform/resources/Resources.h"
#include "platform/sync/Sync.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

using namespace qv::console;
using namespace qv::console::test;

namespace {

class TrayMenuTest : public testing::Test {
protected:
    void SetUp() override { FakeSheet::Reset(); }
    void Start()
    {
        utility.window = host.Get();
        console = static_cast<CStartup*>(static_cast<Istartup*>(MakeStartup()));
        ASSERT_EQ(console->Startup(&utility), 0);
    }
    void TearDown() override
    {
        if (console) {
            console->Shutdown();
            console->Release();
        }
    }
    void RightClick() { SendMessageA(host.Get(), kTrayCallbackMessage, kTrayIconId, WM_RBUTTONDOWN); }
    CTrayMenu& Menu() { return CTrayMenu::Instance(); }
    QAction* Item(WORD command) { return Menu().Item(command); }

    HostWindow host;
    FakeUtility utility;
    UtilityRegistration registration{&utility};
    CStartup* console = nullptr;
};

TEST(MenuPlacement, OpensAwayFromTheScreenEdges)
{
    const QSize size(100, 50);
    EXPECT_EQ(MenuTopLeft(150, 700, size), QPoint(150, 650)); // upwards, left edge at x
    EXPECT_EQ(MenuTopLeft(700, 100, size), QPoint(600, 100)); // downwards, right edge at x
    EXPECT_EQ(MenuTopLeft(700, 700, size), QPoint(600, 650)); // upwards, right edge at x
}

TEST_F(TrayMenuTest, MainMenuGreysWhatCannotBeDone)
{
    Start();
    RightClick();
    ASSERT_NE(Menu().MainMenu(), nullptr);
    EXPECT_TRUE(Menu().MainMenu()->isVisible());
    EXPECT_EQ(Item(kCmdConfigure)->text(), QStringLiteral("&Configure Quorvex"));
    EXPECT_EQ(Item(kCmdFaqOrTest)->text(), QStringLiteral("&Go to Web FAQs"));
    EXPECT_EQ(Menu().MainMenu()->defaultAction(), Item(kCmdConfigure));
    EXPECT_FALSE(Item(kCmdOpenMailApp)->isEnabled()); // no mail program chosen
    EXPECT_TRUE(Item(kCmdExit)->isEnabled());
    EXPECT_EQ(Item(kCmdSuspendHook), nullptr);

    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications]\n@=\"\"\n"
                   "\"program\"=\"/usr/bin/true\"\n\"arguments\"=\"\"\n");
    utility.unread = 2;
    utility.transactionRunning = 1;
    RightClick();
    EXPECT_TRUE(Item(kCmdOpenMailApp)->isEnabled());
    EXPECT_EQ(Menu().MainMenu()->defaultAction(), Item(kCmdOpenMailApp));
    EXPECT_FALSE(Item(kCmdExit)->isEnabled()); // a transaction runs
}

TEST_F(TrayMenuTest, ChosenItemsReachTheHostWindow)
{
    Start();
    RightClick();
    host.Clear();
    Item(kCmdCheckMailNow)->trigger();
    ProcessEventsFor(2000, [&] { return host.Received(WM_COMMAND, kCmdCheckMailNow); });
    EXPECT_TRUE(host.Received(WM_COMMAND, kCmdCheckMailNow));
}

TEST_F(TrayMenuTest, TestItemStoresAWelcomeMessage)
{
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n\"EnableTestMenuItem\"=dword:00000001\n");
    Start();
    RightClick();
    EXPECT_EQ(Item(kCmdFaqOrTest)->text(), QStringLiteral("&Generic Test"));
    SendMessageA(host.Get(), WM_COMMAND, kCmdFaqOrTest, 0);
    EXPECT_EQ(utility.greetings.load(), 1);
}

// Without a web browser (here: without a display to start one) the box says so, not that no
// program is associated with a file.
TEST_F(TrayMenuTest, TheFaqItemWithoutABrowserSaysSo)
{
    Start();
    std::vector<std::string> boxes;
    qv::resources::SetMessageBoxPresenter([&](HWND, const std::string& text, const std::string& caption, UINT, DWORD) {
        boxes.push_back(caption + ": " + text);
        return IDOK;
    });
    SendMessageA(host.Get(), WM_COMMAND, kCmdFaqOrTest, 0);
    qv::resources::SetMessageBoxPresenter({});
    EXPECT_EQ(boxes, std::vector<std::string>{"Quorvex: No web browser could be started to open "
                                              "https://www.zantor.com/quorvex/faq.html."});
}

TEST_F(TrayMenuTest, SuspendHookFollowsTheServersEvent)
{
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\SocketHook]\n"
                   "\"EnableSockSuspendMenuItem\"=dword:00000001\n");
    Start();
    RightClick();
    EXPECT_EQ(Item(kCmdSuspendHook), nullptr); // the local POP3 server is not running

    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "LocalPop3ServerEventName"); // suspended
    RightClick();
    QAction* suspend = Item(kCmdSuspendHook);
    ASSERT_NE(suspend, nullptr);
    const QList<QAction*> actions = Menu().MainMenu()->actions();
    EXPECT_EQ(actions.indexOf(suspend), actions.indexOf(Item(kCmdOpenMailApp)) + 1);
    EXPECT_TRUE(suspend->isChecked());

    SendMessageA(host.Get(), WM_COMMAND, kCmdSuspendHook, 0);
    EXPECT_TRUE(IsEventSignalled(event));
    EXPECT_FALSE(suspend->isChecked());
    SendMessageA(host.Get(), WM_COMMAND, kCmdSuspendHook, 0);
    EXPECT_FALSE(IsEventSignalled(event));
    EXPECT_TRUE(suspend->isChecked());

    CloseHandle(event); // the server is gone
    RightClick();
    EXPECT_FALSE(Item(kCmdSuspendHook)->isEnabled());
}

TEST_F(TrayMenuTest, SingleClickShowsWhenMailWasLastChecked)
{
    Start();
    SendMessageA(host.Get(), WM_TIMER, kSingleClickTimer, 0);
    EXPECT_TRUE(Menu().LastCheckMenu() == nullptr || !Menu().LastCheckMenu()->isVisible()); // never checked

    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services]\n\"LastCheck\"=\"10:42 AM\"\n");
    SendMessageA(host.Get(), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDOWN);
    ProcessEventsFor(3000, [&] { return Menu().LastCheckMenu() && Menu().LastCheckMenu()->isVisible(); });
    ASSERT_NE(Menu().LastCheckMenu(), nullptr);
    EXPECT_TRUE(Menu().LastCheckMenu()->isVisible());
    EXPECT_EQ(Item(kCmdLastCheck)->text(), QStringLiteral("E-mail last checked at 10:42 AM"));
}

TEST_F(TrayMenuTest, OneSheetAtATime)
{
    SetCanShowDialogsForTesting(true);
    Start();
    FakeSheet::Install([this] { console->DoToolBar(nullptr); });
    EXPECT_EQ(console->BringUpPopTestUI(nullptr), S_OK);
    EXPECT_EQ(FakeSheet::Journal(), "made;start 1;modal;start 0;raised;gone;");
    EXPECT_FALSE(Menu().HasSheet());
}

// Exit asks first: the open sheet ends (as Cancel does) only when the user agrees to close, and
// stays with what was entered in it when the user does not.
TEST_F(TrayMenuTest, ExitAsksTheHostBeforeTheSheetEnds)
{
    SetCanShowDialogsForTesting(true);
    Start();
    FakeSheet::Install([this] { SendMessageA(host.Get(), WM_COMMAND, kCmdExit, 0); });
    utility.onClose = [] { FakeSheet::Note("asked;"); }; // the user says No
    SendMessageA(host.Get(), WM_COMMAND, kCmdConfigure, 0);
    EXPECT_EQ(FakeSheet::Journal(), "made;start 0;modal;asked;gone;");
    EXPECT_EQ(utility.closes.load(), 1);
    EXPECT_EQ(utility.lastConfirm, TRUE);

    FakeSheet::Clear();
    utility.onClose = [this] { // the user says Yes: the host shuts its components down
        FakeSheet::Note("asked;");
        console->Shutdown();
    };
    SendMessageA(host.Get(), WM_COMMAND, kCmdConfigure, 0);
    EXPECT_EQ(FakeSheet::Journal(), "made;start 0;modal;asked;cancelled;gone;");
}

TEST_F(TrayMenuTest, ExitThatClosesTheHostShutsTheConsoleDown)
{
    Start();
    const long references = utility.refs;
    // What the host does when it closes: its components shut down, then its window goes.
    utility.onClose = [this] {
        console->Shutdown();
        DestroyWindow(host.Get());
    };
    SendMessageA(host.Get(), WM_COMMAND, kCmdExit, 0);
    EXPECT_FALSE(IsWindow(host.Get()));
    EXPECT_EQ(utility.refs.load(), references); // the tray's client let go during the close
}

TEST_F(TrayMenuTest, WithoutADisplayNoSheetIsShown)
{
    Start();
    FakeSheet::Install();
    EXPECT_EQ(console->BringUpPopTestUI(nullptr), S_OK);
    EXPECT_EQ(FakeSheet::Journal(), "");
    EXPECT_TRUE(utility.Logged("cannot be shown without a display"));
}

TEST(MailProgram, StartsInTheProgramsFolder)
{
    struct Case {
        const char* program;
        const char* folder;
    } cases[] = {
        {"/usr/bin/mailreader", "/usr/bin"}, {"/mailreader", "/"},      {"mailreader", ""},
        {"C:\\Mail\\reader.exe", "C:\\Mail"}, {"C:\\reader.exe", "C:\\"}, {"C:reader.exe", "C:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkingFolderOf(c.program), c.folder) << c.program;
}

TEST_F(TrayMenuTest, ProgramThatCannotStartIsReported)
{
    std::vector<std::string> boxes;
    qv::resources::SetMessageBoxLogger(
        [&](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
    struct Unset {
        ~Unset() { qv::resources::SetMessageBoxLogger({}); }
    } unset; // the logger goes with the boxes it fills
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications]\n@=\"Reader\"\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications\\Reader]\n"
                   "\"program\"=\"/no/such/reader\"\n\"arguments\"=\"\"\n");
    MailProgram program;
    ASSERT_TRUE(GetMailProgram(&program));
    EXPECT_EQ(program.program, "/no/such/reader");
    Start();
    SendMessageA(host.Get(), WM_COMMAND, kCmdOpenMailApp, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quorvex: The file or registry entry was not found.");
}

TEST(ServiceClient, ConnectsToTheRegisteredServiceObjectAndLetsGo)
{
    EnsureApplication();
    std::vector<std::string> boxes;
    qv::resources::SetMessageBoxLogger(
        [&](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
    struct Unset {
        ~Unset() { qv::resources::SetMessageBoxLogger({}); }
    } unset; // the logger goes with the boxes it fills
    {
        CServiceClient client;
        EXPECT_FALSE(client.CancelAll()); // no service object yet
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "User Interface COM Error: The class is not registered.");
    }
    FakeUtility utility;
    UtilityRegistration registration(&utility);
    const long registered = utility.refs;
    {
        CServiceClient client;
        EXPECT_TRUE(client.CancelAll());
        EXPECT_EQ(utility.cancels.load(), 1);
        utility.pullFailed = 1;
        client.ClearPullFailedIfSet();
        EXPECT_EQ(utility.pullFailed.load(), 0);
        utility.transactionRunning = 1;
        EXPECT_EQ(client.IsTransactionRunning(), 1);
        EXPECT_EQ(utility.refs.load(), registered + 1);
    }
    EXPECT_EQ(utility.refs.load(), registered);
}

} // namespace
