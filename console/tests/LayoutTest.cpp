// Every step of the set-up wizard, every tab of the configuration sheet and the dialogs they
// open, with their real pages, shown on Qt's offscreen platform as a fresh installation shows
// them: nothing cut, nothing drawn over another control, no "&" shown as text.
//
// With QV_LAYOUT_SHOTS set to a folder, each page is also saved there as a picture.

#include "console/accounts/CAccountDlg.h"
#include "console/accounts/CServiceMap.h"
#include "console/rules/CEditRuleDialog.h"
#include "console/schedule/tests/PageTestHost.h"
#include "console/sheet/CAdvancedOptionsDlg.h"
#include "console/sheet/CSetupDialog.h"
#include "console/sheet/SetupWizard.h"
#include "console/sheet/SheetStrings.h"
#include "console/tests/ConsoleTestSupport.h"
#include "console/tests/LayoutCheck.h"
#include "diallink/CDialupMgr.h"
#include "host/CPullMailSchedule.h"
#include "mailstore/CRegPubIter.h"
#include "mailstore/CRegPublication.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPixmap>

#include <cstdlib>
#include <memory>

namespace qv::console::test {
namespace {

// One account, so that the lists have a line.
constexpr const char* kSettings = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\POP3]\n"
                                  "\"Class\"=\"{00000000-0000-0000-0000-000000000000}\"\n";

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

    // The problems of the shown window, each line prefixed with the page's name.
    static std::string Check(QWidget* window, const QString& name)
    {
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

TEST_F(LayoutTest, EveryWizardStep)
{
    auto wizard = MakeSetupWizard();
    wizard->show();
    std::string problems;
    for (int step = 0; step < wizard->GetPageCount(); ++step) {
        EXPECT_TRUE(wizard->SetActivePage(step)) << step;
        problems += Check(wizard.get(), QString("wizard %1 %2").arg(step + 1).arg(wizard->GetPage(step)->Caption()));
        EXPECT_TRUE(ShowsTitle(wizard->GetPage(step))) << "no title on step " << step + 1;
    }
    EXPECT_EQ(problems, "");
}

TEST_F(LayoutTest, EveryTabOfTheSheet)
{
    SetWizardMode(false);
    CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
    sheet.show();
    std::string problems;
    for (int tab = 0; tab < sheet.GetPageCount(); ++tab) {
        EXPECT_TRUE(sheet.SetActivePage(tab)) << tab;
        problems += Check(&sheet, QString("sheet %1 %2").arg(tab + 1).arg(sheet.GetPage(tab)->Caption()));
    }
    EXPECT_EQ(problems, "");
}

TEST_F(LayoutTest, TheDialogsTheTabsOpen)
{
    SetWizardMode(false);
    std::string problems;
    CAdvancedOptionsDlg advanced;
    advanced.Initialise();
    advanced.show();
    problems += Check(&advanced, "dialog Advanced Options");

    CServiceMap store;
    store.Load();
    AccountCopy copy;
    CAddAccountDlg account(&copy, &store);
    account.show();
    problems += Check(&account, "dialog Add Account");

    CRegPublication* instruction = nullptr;
    CRegPubIter make(&instruction);
    ASSERT_NE(instruction, nullptr);
    {
        CEditRuleDialog rule(nullptr, instruction, true);
        rule.show();
        problems += Check(&rule, "dialog Printing Instruction");
    }
    instruction->Destroy();
    EXPECT_EQ(problems, "");
}

} // namespace
} // namespace qv::console::test
