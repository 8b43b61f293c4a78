// The status window: texts from the transaction thread, the caption rule, showing and hiding,
// and Cancel.

#include "console/CStatusDialog.h"
#include "console/ConsoleDisplay.h"
#include "console/ConsoleHost.h"
#include "console/tests/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <thread>

using namespace qv::console::test;

namespace {

class StatusDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        qv::console::SetCanShowDialogsForTesting(true);
        dialog = std::make_unique<CStatusDialog>(host.Get());
    }

    // Waits until the posted changes have reached the UI thread.
    void Settle(const QString& shown)
    {
        ProcessEventsFor(2000, [&] { return dialog->ShownText() == shown; });
    }

    HostWindow host;
    std::unique_ptr<CStatusDialog> dialog;
};

TEST_F(StatusDialogTest, CreatedHiddenAndMinimised)
{
    ASSERT_TRUE(dialog->Create());
    EXPECT_FALSE(dialog->Create());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->isMinimized());
    EXPECT_EQ(dialog->objectName(), QString());
    EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("1155")), nullptr);
}

TEST_F(StatusDialogTest, TextFromAnotherThreadBecomesTheMinimisedCaption)
{
    ASSERT_TRUE(dialog->Create());
    dialog->ShowStatus(true);
    bool accepted = false;
    std::thread([&] { accepted = dialog->SetStatusText("Checking for new messages..."); }).join();
    EXPECT_TRUE(accepted);
    Settle(QStringLiteral("Checking for new messages..."));
    EXPECT_EQ(dialog->ShownText(), QStringLiteral("Checking for new messages..."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Checking for new messages..."));

    // Restored: the caption is the window's own, the text is inside.
    dialog->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quorvex Status"));
    dialog->SetStatusText("Processing new messages...");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quorvex Status"));
    EXPECT_EQ(dialog->ShownText(), QStringLiteral("Processing new messages..."));
    dialog->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Processing new messages..."));
}

TEST_F(StatusDialogTest, HiddenWindowKeepsTheTextForTheNextShow)
{
    ASSERT_TRUE(dialog->Create());
    dialog->ShowStatus(true);
    dialog->ShowStatus(false);
    std::thread([&] {
        dialog->ShowStatus(false);
        dialog->SetStatusText("Dialing...");
    }).join();
    Settle(QStringLiteral("Dialing..."));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->StatusText(), "Dialing...");
    dialog->ShowStatus(true);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->ShownText(), QStringLiteral("Dialing..."));
}

TEST_F(StatusDialogTest, NothingIsShownWithoutADisplay)
{
    qv::console::SetCanShowDialogsForTesting(false);
    ASSERT_TRUE(dialog->Create());
    dialog->ShowStatus(true);
    EXPECT_TRUE(dialog->SetStatusText("Checking for new messages..."));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->ShownText(), QStringLiteral("Checking for new messages..."));
}

TEST_F(StatusDialogTest, NoWindowNoText)
{
    EXPECT_FALSE(dialog->SetStatusText("too early"));
    ASSERT_TRUE(dialog->Create());
    dialog->Destroy();
    EXPECT_FALSE(dialog->SetStatusText("too late"));
    EXPECT_EQ(dialog->StatusText(), "");
}

// Cancel, Escape and the window menu's Close each ask the host to cancel, and the window stays. A
// cancel of a running check goes into the log: how the user asked, and what the check was doing.
TEST_F(StatusDialogTest, CancelAsksTheHostLogsWhoAndTheWindowStays)
{
    FakeUtility utility;
    UtilityRegistration registration(&utility);
    qv::console::SetHost(&utility);
    ASSERT_TRUE(dialog->Create());
    dialog->ShowStatus(true);
    dialog->setWindowState(Qt::WindowNoState);
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("2"));
    ASSERT_NE(cancel, nullptr);

    cancel->click(); // no check runs: nothing to log
    EXPECT_EQ(utility.cancels.load(), 1);
    EXPECT_TRUE(utility.Logs().empty());

    utility.transactionRunning = 1;
    dialog->SetStatusText("Retrieving message 3 of 5");
    cancel->click();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->close(); // the window menu's Close
    EXPECT_EQ(utility.cancels.load(), 4);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(utility.Logs(),
              (std::vector<std::string>{
                  "2 SetupConsole: The user cancelled the mail check in the status window (Cancel button), during "
                  "\"Retrieving message 3 of 5\".",
                  "2 SetupConsole: The user cancelled the mail check in the status window (Escape key), during "
                  "\"Retrieving message 3 of 5\".",
                  "2 SetupConsole: The user cancelled the mail check in the status window (Close button), during "
                  "\"Retrieving message 3 of 5\"."}));
    qv::console::SetHost(nullptr);
    dialog.reset(); // lets go of the service object while it exists
}

} // namespace
