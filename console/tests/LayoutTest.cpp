// Every step of the set-up wizard, every tab of the configuration sheet and the dialogs they
// open, with their real pages, shown on Qt's offscreen platform as a fresh installation shows
// them: nothing cut, nothing drawn over another control, no "&" shown as text, no Alt key given
// twice; and so again when the window is enlarged, and on a screen of 800x600.
//
// With QV_LAYOUT_SHOTS set to a folder, each page is also saved there as a picture.

#include "console/CStatusDialog.h"
#include "console/accounts/CAccountDlg.h"
#include "console/accounts/CServiceMap.h"
#include "console/rules/CEditRuleDialog.h"
#include "console/schedule/CScheduleBar.h"
#include "console/schedule/CScheduleDialog.h"
#include "console/schedule/scheduletab.h"
#include "console/schedule/tests/PageTestHost.h"
#include "console/sheet/CAdvancedOptionsDlg.h"
#include "console/sheet/COptionsTab.h"
#include "console/sheet/CSetupDialog.h"
#include "console/sheet/SetupWizard.h"
#include "console/sheet/SheetStrings.h"
#include "console/tests/ConsoleTestSupport.h"
#include "console/tests/LayoutCheck.h"
#include "diallink/CDialupMgr.h"
#include "host/CPullMailSchedule.h"
#include "mailstore/CRegPubIter.h"
#include "mailstore/CUserChoices.h"
#include "mailstore/CRegPublication.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>

namespace qv::console::test {
namespace {

// One account, so that the lists have a line: switched off after four failed checks (password
// "pw", failure status 3), so that the E-mail Accounts tab shows its note too.
constexpr const char* kSettings = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\POP3]\n"
                                  "\"Class\"=\"{00000000-0000-0000-0000-000000000000}\"\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\POP3\\"
                                  "mail.example.org]\n"
                                  "\"alice\"=hex:ff,fd,ff,fc,fd,8f,88,fb\n";

// The problems of the shown window, each line prefixed with the page's name.
std::string Check(QWidget* window, const QString& name)
{
    SettleLayouts();
    ProcessEventsFor(50);
    if (const char* folder = std::getenv("QV_LAYOUT_SHOTS")) {
        QDir().mkpath(folder);
        window->grab().save(QString::fromLocal8Bit(folder) + "/" + QString(name).replace(' ', '-') + ".png");
    }
    std::string lines;
    for (const std::string& problem : LayoutProblems(window))
        lines += name.toStdString() + ": " + problem + "\n";
    return lines;
}

// The smallest screen the console is made for.
constexpr QSize kSmallScreen(800, 600);

// The problems of the shown window as it opens, enlarged by half, and on the smallest screen.
std::string CheckSizes(QWidget* window, const QString& name)
{
    std::string lines = Check(window, name);
    const QSize natural = window->size();
    window->resize(natural * 3 / 2);
    lines += Check(window, name + " enlarged");
    for (const std::string& problem : FitProblems(window, kSmallScreen))
        lines += name.toStdString() + " on 800x600: " + problem + "\n";
    window->resize(natural);
    SettleLayouts();
    return lines;
}

class LayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ImportRegistry(kSettings);
        // A dial-up manager with two entries: the Connection pages show all they have.
        const std::string script = qv::test::MakeTempDir("ras") + "/script";
        qv::test::WriteFile(script, "entry Office\nentry Home\n");
        setenv("QUORVEX_RAS_SCRIPT", script.c_str(), 1);
        ImportRegistry(std::string("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\DUN]\n\"RasLibrary\"=\"") +
                       QV_SCRIPTED_RAS + "\"\n");
        m_dialup = std::make_unique<CDialupMgr>();
        m_schedule = std::make_unique<CPullMailSchedule>(nullptr);
        // Interval mode: the panel shows its rows and its bar.
        m_schedule->SetPeriod(8, 0, 17, 0);
        m_schedule->SetSuspend(0);
        m_host.dialup = m_dialup.get();
        m_host.schedule = m_schedule.get();
    }

    PageTestHost m_host;
    BoxRecorder m_boxes;
    std::unique_ptr<CDialupMgr> m_dialup;
    std::unique_ptr<CPullMailSchedule> m_schedule;
};

// The step's title: a visible bold label that reads the step's caption.
bool ShowsTitle(CSheetPage* step)
{
    for (const QLabel* label : step->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == step->Caption() && label->font().bold())
            return true;
    }
    return false;
}

// The problems of every page of the frame, and the pages whose corner picture is missing or
// stands elsewhere than on the others.
std::string CheckEveryPage(CBaseSetupSheet* frame, const QString& kind,
                           const std::function<void(CSheetPage*)>& alsoCheck = {})
{
    frame->show();
    std::string problems;
    std::vector<std::pair<std::string, QRect>> pictures;
    for (int page = 0; page < frame->GetPageCount(); ++page) {
        EXPECT_TRUE(frame->SetActivePage(page)) << page;
        const QString name = QString("%1 %2 %3").arg(kind).arg(page + 1).arg(frame->GetPage(page)->Caption());
        problems += CheckSizes(frame, name);
        pictures.emplace_back(name.toStdString(), CornerPicture(frame));
        if (alsoCheck)
            alsoCheck(frame->GetPage(page));
    }
    for (const std::string& problem : PicturePlaceProblems(pictures))
        problems += problem + "\n";
    return problems;
}

TEST_F(LayoutTest, EveryWizardStep)
{
    auto wizard = MakeSetupWizard();
    EXPECT_EQ(CheckEveryPage(wizard.get(), "wizard",
                             [](CSheetPage* step) { EXPECT_TRUE(ShowsTitle(step)) << step->Caption().toStdString(); }),
              "");
}

TEST_F(LayoutTest, EveryTabOfTheSheet)
{
    SetWizardMode(false);
    CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
    EXPECT_EQ(CheckEveryPage(&sheet, "sheet"), "");
}

// The schedule panel in its other modes: once a day (its time row alone) and on request.
TEST_F(LayoutTest, TheScheduleTabInEveryMode)
{
    SetWizardMode(false);
    CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
    sheet.show();
    ASSERT_TRUE(sheet.SetActivePageById(kPageSchedule));
    auto* tab = dynamic_cast<scheduletab*>(sheet.GetActivePage());
    ASSERT_NE(tab, nullptr);
    CScheduleDialog* panel = tab->Host().Dialog();
    ASSERT_NE(panel, nullptr);
    std::string problems;
    for (const auto mode : {CScheduleDialog::kOnceADay, CScheduleDialog::kOnRequest, CScheduleDialog::kInterval}) {
        panel->ModeButton(mode)->click();
        problems += CheckSizes(&sheet, QString("schedule mode %1").arg(mode));
    }
    EXPECT_EQ(problems, "");
    // The interval list stands above the 24-hour bar, no wider than it, however wide the sheet.
    for (const QSize size : {sheet.size(), sheet.size() * 3 / 2}) {
        sheet.resize(size);
        SettleLayouts();
        EXPECT_LE(panel->IntervalList()->width(), panel->Bar()->width()) << size.width();
    }
}

TEST_F(LayoutTest, TheDialogsTheTabsOpen)
{
    SetWizardMode(false);
    std::string problems;
    CAdvancedOptionsDlg advanced;
    advanced.Initialise();
    advanced.show();
    problems += CheckSizes(&advanced, "dialog Advanced Options");

    CServiceMap store;
    store.Load();
    AccountCopy copy;
    CAddAccountDlg account(&copy, &store);
    account.show();
    problems += CheckSizes(&account, "dialog Add Account");

    CRegPublication* instruction = nullptr;
    CRegPubIter make(&instruction);
    ASSERT_NE(instruction, nullptr);
    {
        CEditRuleDialog rule(nullptr, instruction, true);
        rule.show();
        problems += CheckSizes(&rule, "dialog Printing Instruction");
    }
    instruction->Destroy();
    EXPECT_EQ(problems, "");
}

// The program Browse dialog: on the smallest screen, with every column as wide as what it shows
// (a size, a type, a date), the file names in the room left.
TEST_F(LayoutTest, TheBrowseDialogShowsItsColumnsWhole)
{
    const std::string folder = qv::test::MakeTempDir("browse");
    qv::test::WriteFile(folder + "/mail-program-with-a-long-name", std::string(200'000, 'x'));
    qv::test::WriteFile(folder + "/mutt", "#!/bin/sh\n");
    QFileDialog dialog(nullptr, "Browse for E-mail Application", QString::fromStdString(folder), "Programs (*)");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    COptionsTab::FitBrowseDialog(&dialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* view = dialog.findChild<QTreeView*>();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(view, nullptr);
    dialog.show();
    ProcessEventsFor(5000, [&] { return model->rowCount(model->index(QString::fromStdString(folder))) == 2; });
    ProcessEventsFor(200);
    const QSize room = RoomOnScreen(kSmallScreen);
    EXPECT_LE(dialog.width(), room.width());
    EXPECT_LE(dialog.height(), room.height());
    QHeaderView* header = view->header();
    const QAbstractItemView* items = view;
    for (int column = 1; column < header->count(); ++column) {
        SCOPED_TRACE(model->headerData(column, Qt::Horizontal).toString().toStdString());
        EXPECT_GE(header->sectionSize(column), items->sizeHintForColumn(column));
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }
    EXPECT_GE(header->sectionSize(0), items->sizeHintForColumn(0));
}

} // namespace
} // namespace qv::console::test

namespace qv::console::test {
namespace {

// The set-up wizard, or the configuration sheet.
std::unique_ptr<CBaseSetupSheet> MakeFrame(bool wizard)
{
    if (wizard)
        return MakeSetupWizard();
    return std::make_unique<CSetupDialog>(kStrSheetProductName, nullptr, 0);
}

// The mnemonic problems of a window, each line prefixed with its name.
std::string Mnemonics(QWidget* window, const QString& name)
{
    SettleLayouts();
    std::string lines;
    for (const std::string& problem : MnemonicProblems(window))
        lines += name.toStdString() + ": " + problem + "\n";
    return lines;
}

// Buttons that start work rather than open a window: the connection test, a mail check, the
// sound preview.
bool StartsWork(const QAbstractButton* button)
{
    static const QStringList names = {"1048", "1053", "1034", "1334", "1335"};
    return names.contains(button->objectName()) && !qobject_cast<const QCheckBox*>(button) &&
           !qobject_cast<const QRadioButton*>(button);
}

// Presses each push button of the page; every window one opens (a modal dialog) is checked and
// closed again. The problems, and in *opened the titles of the windows found.
std::string MnemonicsOfWhatThePageOpens(QWidget* page, const QString& pageName, QStringList* opened)
{
    std::string lines;
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        if (!button->isVisible() || !button->isEnabled() || StartsWork(button))
            continue;
        QWidget* before = QApplication::activeModalWidget();
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == before || !modal->isVisible())
                return;
            watch.stop();
            const QString name = pageName + " > " + modal->windowTitle();
            opened->append(modal->windowTitle());
            lines += Mnemonics(modal, name);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        watch.start();
        button->click();
        watch.stop();
        ProcessEventsFor(20);
    }
    return lines;
}

// Every window of the console gives each of its Alt keys to one control: the wizard's steps and
// the sheet's tabs (with the frame's own buttons), the dialogs their buttons open (found by
// pressing them, so that a new one is checked too), and the status window. A key given twice
// reaches only one of its controls.
TEST_F(LayoutTest, EveryWindowGivesEachAltKeyToOneControl)
{
    m_boxes.answer = IDNO; // "Delete?" No
    // Printing only what matches: the instructions' buttons are open.
    ASSERT_TRUE(CUserChoices(1).SetPrintFlag(CUserChoices::kPrintMatching));
    std::string problems;
    QStringList opened;
    for (const bool wizardMode : {true, false}) {
        SetWizardMode(wizardMode);
        const std::unique_ptr<CBaseSetupSheet> owned = MakeFrame(wizardMode);
        CBaseSetupSheet* frame = owned.get();
        frame->show();
        for (int page = 0; page < frame->GetPageCount(); ++page) {
            ASSERT_TRUE(frame->SetActivePage(page));
            const QString name =
                QString("%1 %2 %3").arg(wizardMode ? "wizard" : "sheet").arg(page + 1).arg(frame->GetPage(page)->Caption());
            problems += Mnemonics(frame, name);
            problems += MnemonicsOfWhatThePageOpens(frame->GetPage(page), name, &opened);
        }
        frame->hide();
    }
    CStatusDialog status(nullptr);
    ASSERT_TRUE(status.Create());
    status.show();
    problems += Mnemonics(&status, "status window");
    EXPECT_EQ(problems, "");
    // The walk reached the dialogs: the account dialog in both forms, the printing instruction,
    // the advanced options.
    for (const char* title : {"Add New Account", "Edit Account", "New Printing Instruction", "Advanced Options"})
        EXPECT_TRUE(opened.contains(title)) << title << " not found in " << opened.join(", ").toStdString();
}

} // namespace
} // namespace qv::console::test
