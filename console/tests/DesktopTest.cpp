// The set-up wizard and the configuration sheet on a real desktop: an X server of the test's own
// (Xvfb) with a window manager (openbox). A box or dialog that a page, the wizard or the sheet
// opens belongs to the window that opened it (its transient), and the window manager shows it in
// front of that window and makes it the active one, so that the user can answer it.

#include "console/accounts/CEmailOptionsTab.h"
#include "console/accounts/CMailSettingsPage.h"
#include "console/schedule/tests/PageTestHost.h"
#include "console/sheet/CSetupDialog.h"
#include "console/sheet/SetupWizard.h"
#include "console/sheet/SheetHelp.h"
#include "console/sheet/SheetStrings.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/testsupport/DesktopPeers.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/window/MessageBoxUi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace qv::console::test {
namespace {

using qv::test::X11Windows;

// One account, so that the E-mail Accounts tab has a line.
constexpr const char* kSettings = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\POP3]\n"
                                  "\"Class\"=\"{00000000-0000-0000-0000-000000000000}\"\n";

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
        if (!desktop.display.Start(&desktop.unavailable) ||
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

} // namespace
} // namespace qv::console::test
