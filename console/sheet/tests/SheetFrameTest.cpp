// The frame of the configuration sheet and the wizard: page ids, moving between pages, OK,
// Apply and Cancel, the wizard's buttons, Cancel's two boxes, and help.

#include "console/sheet/CBaseSetupSheet.h"
#include "console/sheet/SheetHelp.h"
#include "console/sheet/tests/SheetTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>

namespace qv::console::test {
namespace {

using Journal = std::vector<std::string>;

class SheetFrameTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // A sheet of pages "A", "B", "C" with ids 10, 11, 10.
    JournalPage* Add(CBaseSetupSheet& sheet, const char* caption, int id, int help = 0)
    {
        auto page = std::make_unique<JournalPage>(caption, &journal, help);
        JournalPage* raw = page.get();
        EXPECT_TRUE(sheet.AddPageWithId(std::move(page), id));
        return raw;
    }

    Journal journal;
};

TEST_F(SheetFrameTest, PageIdsFindTheFirstPageAndATwentyFirstPageIsRefused)
{
    CBaseSetupSheet sheet("Test");
    for (int i = 0; i < CBaseSetupSheet::kMaxPages; ++i)
        Add(sheet, "P", i % 3);
    EXPECT_FALSE(sheet.AddPageWithId(std::make_unique<JournalPage>("extra", &journal), 7));
    EXPECT_EQ(sheet.GetPageCount(), CBaseSetupSheet::kMaxPages);
    EXPECT_EQ(sheet.FindPageById(2), 2);
    EXPECT_EQ(sheet.FindPageById(7), -1);

    sheet.show();
    ASSERT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_FALSE(sheet.SetActivePageById(7));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(sheet.SetActivePageById(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.TabBar()->currentIndex(), 1);
}

TEST_F(SheetFrameTest, StartPageIsActivatedWhenShownAndARefusingPageKeepsTheSheetWhereItWas)
{
    CBaseSetupSheet sheet("Test", nullptr, 1);
    JournalPage* a = Add(sheet, "A", 0);
    Add(sheet, "B", 1);
    JournalPage* c = Add(sheet, "C", 2);
    EXPECT_TRUE(sheet.SetActivePage(2));  // before showing: only the start page
    EXPECT_TRUE(journal.empty());
    sheet.show();
    EXPECT_EQ(journal, (Journal{"C:SetActive"}));

    journal.clear();
    c->killActive = false;
    sheet.TabBar()->setCurrentIndex(0);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(sheet.TabBar()->currentIndex(), 2);
    EXPECT_EQ(journal, (Journal{"C:KillActive"}));

    journal.clear();
    c->killActive = true;
    a->setActive = false;
    EXPECT_FALSE(sheet.SetActivePage(0));
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(journal, (Journal{"C:KillActive", "A:SetActive"}));
}

TEST_F(SheetFrameTest, OkValidatesTheActivePageAndAppliesOnlyPagesThatWereOpened)
{
    CBaseSetupSheet sheet("Test");
    Add(sheet, "A", 0);
    JournalPage* b = Add(sheet, "B", 1);
    Add(sheet, "C", 2);
    sheet.show();
    sheet.SetActivePage(1);
    journal.clear();

    b->apply = false;
    sheet.PressOk();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(journal, (Journal{"B:KillActive", "A:Apply", "B:Apply"}));

    journal.clear();
    b->apply = true;
    sheet.PressOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), IDOK);
    EXPECT_EQ(journal, (Journal{"B:KillActive", "A:Apply", "B:Apply"}));
}

TEST_F(SheetFrameTest, ApplyFollowsThePagesModifiedStateAndCancelStoresNothing)
{
    CBaseSetupSheet sheet("Test");
    JournalPage* a = Add(sheet, "A", 0);
    Add(sheet, "B", 1);
    sheet.show();
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    sheet.SetModified(a, true);
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    sheet.ApplyButton()->click();
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    EXPECT_TRUE(sheet.isVisible());

    journal.clear();
    a->queryCancel = false;
    sheet.reject();  // Escape or the close box
    EXPECT_TRUE(sheet.isVisible());
    a->queryCancel = true;
    sheet.reject();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), CBaseSetupSheet::kCancelled);
    EXPECT_EQ(journal, (Journal{"A:QueryCancel", "A:QueryCancel", "A:Cancel"}));
}

TEST_F(SheetFrameTest, WizardMovesWithBackNextAndFinishAsThePagesAllow)
{
    CBaseSetupSheet wizard("Wizard");
    JournalPage* a = Add(wizard, "A", 0);
    JournalPage* b = Add(wizard, "B", 1);
    a->wizardButtons = kWizardNext;
    b->wizardButtons = kWizardBack | kWizardFinish;
    wizard.SetWizardMode();
    wizard.show();
    EXPECT_FALSE(wizard.BackButton()->isEnabled());
    EXPECT_TRUE(wizard.NextButton()->isVisible());
    EXPECT_FALSE(wizard.FinishButton()->isVisible());

    a->next = false;
    wizard.NextButton()->click();
    EXPECT_EQ(wizard.GetActiveIndex(), 0);
    a->next = true;
    wizard.NextButton()->click();
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    EXPECT_TRUE(wizard.BackButton()->isEnabled());
    EXPECT_FALSE(wizard.NextButton()->isVisible());
    EXPECT_TRUE(wizard.FinishButton()->isEnabled());

    wizard.BackButton()->click();
    EXPECT_EQ(wizard.GetActiveIndex(), 0);
    wizard.NextButton()->click();
    b->finish = false;
    wizard.FinishButton()->click();
    EXPECT_TRUE(wizard.isVisible());
    b->finish = true;
    wizard.FinishButton()->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), CBaseSetupSheet::kWizardFinished);
    EXPECT_EQ(journal, (Journal{"A:SetActive", "A:Next", "A:Next", "A:KillActive", "B:SetActive", "B:Back",
                                "B:KillActive", "A:SetActive", "A:Next", "A:KillActive", "B:SetActive",
                                "B:Finish", "B:Finish"}));
}

// A step of another part that lets Cancel through still gets the set-up's two boxes.
TEST_F(SheetFrameTest, WizardCancelAsksTwiceOnYesAndStaysOnNo)
{
    MessageBoxRecorder boxes;
    CBaseSetupSheet wizard("Wizard");
    Add(wizard, "A", 0);
    wizard.SetWizardMode();
    wizard.show();

    boxes.Answer(IDNO);
    wizard.reject();
    EXPECT_TRUE(wizard.isVisible());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Quorvex Setup");
    EXPECT_TRUE(boxes.ShownText("Quit now?"));
    EXPECT_EQ(boxes.Shown()[0].type & 0xF00u, MB_DEFBUTTON2);

    boxes.Answer(IDYES);
    wizard.reject();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), CBaseSetupSheet::kCancelled);
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_TRUE(boxes.ShownText("setup was interrupted"));
}

TEST_F(SheetFrameTest, HelpOpensThePageContextOrSaysItIsNotAvailable)
{
    HelpPages help({9000}, true);
    MessageBoxRecorder boxes;
    CBaseSetupSheet sheet("Test");
    JournalPage* a = Add(sheet, "A", 0, 9000);
    Add(sheet, "B", 1, 9100);
    (void)a;
    sheet.show();

    sheet.PressHelp();
    EXPECT_TRUE(help.OpenedContext(9000));
    EXPECT_TRUE(boxes.Shown().empty());

    sheet.SetActivePage(1);
    sheet.PressHelp();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kHelpNotAvailable);
    EXPECT_TRUE(ShowHelpContents());
    EXPECT_EQ(help.Opened().back().fileName(), "index.html");
}

} // namespace
} // namespace qv::console::test
