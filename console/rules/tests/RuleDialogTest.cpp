// The Printing Instructions page and the wizard's step: the choice, the list and its buttons,
// and what each stores in the registry.

#include "console/CCheckListBoxEx.h"
#include "console/rules/CEditRuleDialog.h"
#include "console/rules/CRuleDialog.h"
#include "console/rules/CRulesPropertyPage.h"
#include "console/rules/tests/RulesTestSupport.h"
#include "console/schedule/tests/PageTestHost.h"
#include "console/sheet/SheetPages.h"
#include "console/tests/ConsoleTestSupport.h"
#include "mailstore/tests/RegistryFaults.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace qv::console {
namespace {

using namespace test;

const char* const kConfirmDelete = "Confirm Delete: Are you sure you want to delete this printing instruction?";
const char* const kNoneSelected =
    "Quorvex: None of your printing instructions are selected.\r\nPrint selection has been reset to 'Don't print.'";
const char* const kNoInstructions =
    "Quorvex: You have not defined any printing instructions.\r\nPrint selection has been reset to 'Don't print.'";
const char* const kAllDeleted =
    "Quorvex: All keywords have been deleted from this instruction.\r\nThis instruction will be removed.";

class RuleDialogTest : public testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // The sheet's tab, activated as the sheet does.
    std::unique_ptr<CRuleDialog> Page()
    {
        auto page = MakeRuleDialog();
        auto* rules = dynamic_cast<CRuleDialog*>(page.get());
        EXPECT_NE(rules, nullptr);
        page.release();
        rules->OnSetActive();
        return std::unique_ptr<CRuleDialog>(rules);
    }

    static std::vector<QString> Lines(const CRuleDialog& page)
    {
        std::vector<QString> lines;
        for (int i = 0; i < page.List()->count(); ++i)
            lines.push_back(page.List()->item(i)->text());
        return lines;
    }

    BoxRecorder m_boxes;
};

TEST_F(RuleDialogTest, AFirstStartPrintsNothing)
{
    auto page = Page();
    EXPECT_EQ(PrintFlag(), 3);
    EXPECT_TRUE(page->DontPrintButton()->isChecked());
    EXPECT_FALSE(page->List()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->AddButton()->isEnabled());
}

TEST_F(RuleDialogTest, ShowsTheStoredChoiceAndInstructions)
{
    SetPrintFlag(2);
    AddRule("joe", "Invoice", "", true);
    AddRule("", "", "urgent", false);
    auto page = Page();
    EXPECT_TRUE(page->OnlyMatchingButton()->isChecked());
    EXPECT_TRUE(page->List()->isVisibleTo(page.get()));
    const std::vector<QString> lines = Lines(*page); // sorted by text
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Print all messages from <anyone> where the subject contains <any text> and the body "
                        "contains \"urgent\"");
    EXPECT_EQ(lines[1],
              "Print all messages from joe where the subject contains \"Invoice\" and the body contains <any text>");
    EXPECT_EQ(page->List()->GetCheck(0), 0);
    EXPECT_EQ(page->List()->GetCheck(1), 1);
    EXPECT_EQ(page->List()->currentRow(), 0);
    EXPECT_TRUE(page->EditButton()->isEnabled());
    EXPECT_TRUE(page->DeleteButton()->isEnabled());
    EXPECT_FALSE(page->IsModified());

    page->PrintAllButton()->click();
    EXPECT_TRUE(page->IsModified());
    EXPECT_FALSE(page->List()->isVisibleTo(page.get()));
    ASSERT_TRUE(page->OnApply());
    EXPECT_EQ(PrintFlag(), 1);
}

TEST_F(RuleDialogTest, AddStoresTheNewInstructionAtOnce)
{
    SetPrintFlag(2);
    auto page = Page();
    WhenEditDialogOpens([](CEditRuleDialog& d) {
        Fill(d, "joe", "Invoice", "");
        PressOk(d);
    });
    page->AddButton()->click();
    const std::vector<StoredRule> rules = Rules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].sender, "joe");
    EXPECT_EQ(rules[0].subject, "Invoice");
    EXPECT_EQ(rules[0].subjectLogic, 3u);
    EXPECT_EQ(rules[0].bodyLogic, 1u);
    EXPECT_EQ(rules[0].type, 1u);
    EXPECT_TRUE(rules[0].active);
    ASSERT_EQ(page->List()->count(), 1);
    EXPECT_EQ(page->List()->GetCheck(0), 1);
    EXPECT_EQ(page->List()->currentRow(), 0);
    EXPECT_TRUE(page->DeleteButton()->isEnabled());

    // A cancelled or unchanged new instruction adds nothing.
    WhenEditDialogOpens([](CEditRuleDialog& d) { PressOk(d); });
    page->AddButton()->click();
    EXPECT_EQ(Rules().size(), 1u);
    EXPECT_EQ(page->List()->count(), 1);
}

TEST_F(RuleDialogTest, EditingStoresAndEmptyingRemovesWithoutAsking)
{
    SetPrintFlag(2);
    AddRule("joe", "Invoice", "");
    auto page = Page();
    WhenEditDialogOpens([](CEditRuleDialog& d) {
        TypeInto(d.SenderEdit(), "ann");
        PressOk(d);
    });
    page->EditButton()->click();
    ASSERT_EQ(Rules().size(), 1u);
    EXPECT_EQ(Rules()[0].sender, "ann");
    EXPECT_TRUE(m_boxes.boxes.empty());

    WhenEditDialogOpens([](CEditRuleDialog& d) {
        Fill(d, "", "", "");
        PressOk(d);
    });
    page->EditButton()->click();
    EXPECT_TRUE(Rules().empty());
    EXPECT_EQ(page->List()->count(), 0);
    // Told why, never asked; the only-matching choice then had nothing to go by.
    ASSERT_EQ(m_boxes.boxes.size(), 2u);
    EXPECT_EQ(m_boxes.boxes[0], kAllDeleted);
    EXPECT_EQ(m_boxes.boxes[1], kNoInstructions);
    EXPECT_EQ(PrintFlag(), 3);
}

TEST_F(RuleDialogTest, DeleteAsksAndSelectsTheNextLine)
{
    SetPrintFlag(2);
    AddRule("a", "", "");
    AddRule("b", "", "");
    AddRule("c", "", "");
    auto page = Page();
    page->List()->setCurrentRow(2);

    m_boxes.answer = IDNO;
    page->DeleteButton()->click();
    EXPECT_EQ(m_boxes.boxes, std::vector<std::string>{kConfirmDelete});
    EXPECT_EQ(Rules().size(), 3u);

    m_boxes.answer = IDYES;
    page->DeleteButton()->click(); // the last of three: the new last line is selected
    EXPECT_EQ(Rules().size(), 2u);
    ASSERT_EQ(page->List()->count(), 2);
    EXPECT_EQ(page->List()->currentRow(), 1);
    page->List()->setCurrentRow(0);
    page->DeleteButton()->click();
    EXPECT_EQ(page->List()->currentRow(), 0);
    page->DeleteButton()->click(); // the only line
    EXPECT_TRUE(Rules().empty());
    EXPECT_EQ(page->List()->count(), 0);
    EXPECT_FALSE(page->DeleteButton()->isEnabled());
    EXPECT_FALSE(page->EditButton()->isEnabled());
}

TEST_F(RuleDialogTest, DeletingKeepsTheOtherLinesUnsavedChecks)
{
    SetPrintFlag(2);
    AddRule("a", "", "");
    AddRule("b", "", "");
    auto page = Page();
    page->List()->SetCheck(0, 0); // "a" switched off, not yet applied
    page->List()->setCurrentRow(1);
    page->DeleteButton()->click();
    ASSERT_EQ(page->List()->count(), 1);
    EXPECT_EQ(page->List()->GetCheck(0), 0);
    ASSERT_TRUE(page->OnApply()); // reset to don't-print: nothing selected
    ASSERT_EQ(Rules().size(), 1u);
    EXPECT_FALSE(Rules()[0].active);
}

TEST_F(RuleDialogTest, OnlyMatchingWithoutAnActiveInstructionFallsBackToDontPrint)
{
    SetPrintFlag(2);
    AddRule("a", "", "");
    AddRule("b", "", "");
    auto page = Page();
    page->List()->SetCheck(0, 0);
    page->List()->SetCheck(1, 0);
    EXPECT_TRUE(page->OnApply()); // the sheet's Apply goes through with the reset choice
    EXPECT_EQ(m_boxes.boxes, std::vector<std::string>{kNoneSelected});
    EXPECT_EQ(PrintFlag(), 3);
    EXPECT_TRUE(page->DontPrintButton()->isChecked());
    EXPECT_FALSE(page->List()->isVisibleTo(page.get()));
    for (const StoredRule& rule : Rules())
        EXPECT_FALSE(rule.active);
}

TEST_F(RuleDialogTest, WizardStepStaysWhenTheChoiceWasReset)
{
    auto page = MakeRulesPropertyPage();
    auto* step = dynamic_cast<CRulesPropertyPage*>(page.get());
    ASSERT_NE(step, nullptr);
    step->Rules()->OnlyMatchingButton()->click();
    EXPECT_FALSE(step->Rules()->IsModified()); // the wizard's copy never marks the sheet
    EXPECT_FALSE(step->OnWizardNext());
    EXPECT_EQ(m_boxes.boxes, std::vector<std::string>{kNoInstructions});
    EXPECT_EQ(PrintFlag(), 3);

    step->Rules()->PrintAllButton()->click();
    EXPECT_TRUE(step->OnWizardNext());
    EXPECT_EQ(PrintFlag(), 1);
}

// The step's word of introduction says which choice is stored, on one line of the page's width.
TEST_F(RuleDialogTest, WizardStepSaysWhichChoiceIsStored)
{
    const struct {
        unsigned char flag;
        const char* intro;
    } rows[] = {
        {1, "Quorvex is set to print all incoming messages.  You can change this setting using the selections below."},
        {2, "Quorvex is set to print only the messages that match your printing instructions.  You can change this "
            "setting using the selections below."},
        {3, "Quorvex is set not to print incoming messages.  You can change this setting using the selections below."},
    };
    AddRule("joe", "Invoice", "");
    for (const auto& row : rows) {
        SetPrintFlag(row.flag);
        auto page = MakeRulesPropertyPage();
        auto* step = dynamic_cast<CRulesPropertyPage*>(page.get());
        ASSERT_NE(step, nullptr);
        EXPECT_TRUE(step->OnSetActive());
        EXPECT_EQ(step->Intro()->text().toStdString(), row.intro);
    }
}

// The choice and the check marks are stored together or not at all: a refusal half-way puts
// back what was written, tells the user and keeps the sheet open.
TEST_F(RuleDialogTest, ApplyStoresTheChoiceAndTheChecksAllOrNothing)
{
    AddRule("joe", "Invoice", "");
    AddRule("ann", "", "report");
    SetPrintFlag(2);
    auto page = Page();
    page->PrintAllButton()->click();
    page->List()->SetCheck(0, 0);
    page->List()->SetCheck(1, 0);
    {
        qv::test::RegistryFault fault("active", ERROR_ACCESS_DENIED, 1); // the second instruction
        EXPECT_FALSE(page->OnApply());
        EXPECT_GE(fault.Failures(), 1);
    }
    EXPECT_EQ(m_boxes.boxes,
              std::vector<std::string>{"Quorvex: The printing instructions could not be saved.\n\nThe registry store "
                                       "refused them."});
    EXPECT_EQ(PrintFlag(), 2);
    for (const StoredRule& rule : Rules())
        EXPECT_TRUE(rule.active) << rule.sender;

    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(PrintFlag(), 1);
    for (const StoredRule& rule : Rules())
        EXPECT_FALSE(rule.active) << rule.sender;
}

TEST_F(RuleDialogTest, AnInstructionThatCannotBeStoredIsReported)
{
    SetPrintFlag(2);
    auto page = Page();
    auto step = MakeRulesPropertyPage();
    UnwritableStore refusing;
    WhenEditDialogOpens([](CEditRuleDialog& d) {
        Fill(d, "joe", "Invoice", "");
        PressOk(d);
    });
    page->AddButton()->click();
    EXPECT_EQ(m_boxes.boxes, std::vector<std::string>{"Quorvex: The new printing instruction could not be saved.\n\n"
                                                      "The registry store refused it."});
    EXPECT_EQ(page->List()->count(), 0);
    EXPECT_TRUE(Rules().empty());

    // The wizard's step stays where its choice cannot be stored.
    static_cast<CRulesPropertyPage*>(step.get())->Rules()->PrintAllButton()->click();
    EXPECT_FALSE(step->OnWizardNext());
    EXPECT_EQ(PrintFlag(), 2);
}

} // namespace
} // namespace qv::console
