// The edit dialog and the summary line: what an instruction stores from the three fields, and
// the checks that keep the dialog open.

#include "console/rules/CEditRuleDialog.h"
#include "console/rules/RuleSummary.h"
#include "console/rules/tests/RulesTestSupport.h"
#include "console/schedule/tests/PageTestHost.h"
#include "console/tests/ConsoleTestSupport.h"
#include "mailstore/CRegPublication.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

namespace qv::console {
namespace {

using namespace test;

TEST(RuleSummary, FillsTheSentenceWithTheFieldsOrTheirPlaceholders)
{
    struct Case {
        QString sender, subject, body, summary;
    } cases[] = {
        {"joe", "Invoice", "",
         "Print all messages from joe where the subject contains \"Invoice\" and the body contains <any text>"},
        {"", "", "",
         "Print all messages from <anyone> where the subject contains <any text> and the body contains <any text>"},
        {"%s", "100%", "a %s b",
         "Print all messages from %s where the subject contains \"100%\" and the body contains \"a %s b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleSummary(c.sender, c.subject, c.body), c.summary);
}

class EditRuleDialogTest : public testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // Edits a copy of an instruction with these fields through the dialog.
    struct Result {
        bool ok;
        std::string sender, subject, body;
        unsigned long subjectLogic, bodyLogic, type;
        bool active;
    };
    Result Edit(std::function<void(CEditRuleDialog&)> user)
    {
        CRegPublication* rule = CRegPublication::MakeNew();
        rule->SetSender("anna");
        rule->SetSubjectKeyword("Report");
        rule->SetSubjectLogic(3);
        rule->SetBodyLogic(1);
        WhenEditDialogOpens(std::move(user));
        const bool ok = CEditRuleDialog::Run(nullptr, rule, false);
        Result r{ok,
                 rule->GetSenderCStr(),
                 rule->GetSubjectKeywordCStr(),
                 rule->GetBodyKeywordCStr(),
                 rule->GetSubjectLogic(),
                 rule->GetBodyLogic(),
                 rule->GetType(),
                 rule->GetActive()};
        rule->Destroy();
        return r;
    }

    BoxRecorder m_boxes;
};

TEST_F(EditRuleDialogTest, OkStoresTheFieldsWithTheirLogic)
{
    QString summary;
    const Result r = Edit([&](CEditRuleDialog& d) {
        Fill(d, "joe", "", "overdue");
        summary = d.SummaryLabel()->text();
        PressOk(d);
    });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.sender, "joe");
    EXPECT_EQ(r.subject, "");
    EXPECT_EQ(r.body, "overdue");
    EXPECT_EQ(r.subjectLogic, 1u);
    EXPECT_EQ(r.bodyLogic, 3u);
    EXPECT_EQ(r.type, 1u);
    EXPECT_TRUE(r.active);
    EXPECT_EQ(summary,
              "Print all messages from joe where the subject contains <any text> and the body contains \"overdue\"");
}

TEST_F(EditRuleDialogTest, BlankFieldsAreEmptyOnlyWhenTheyBeginWithASpace)
{
    const Result r = Edit([](CEditRuleDialog& d) {
        Fill(d, "   ", " joe", "\t");
        EXPECT_EQ(d.SummaryLabel()->text().left(34), "Print all messages from <anyone> w");
        PressOk(d);
    });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.sender, "");
    EXPECT_EQ(r.subject, " joe");
    EXPECT_EQ(r.body, "\t");
}

TEST_F(EditRuleDialogTest, OkWithoutAChangeIsACancel)
{
    const Result r = Edit([](CEditRuleDialog& d) { PressOk(d); });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.sender, "anna");
    EXPECT_EQ(r.type, 0u);
    EXPECT_FALSE(r.active);
}

// A field takes 63 characters, whatever their UTF-8 length, as long as the store can hold their
// bytes; the message names the first length refused, or why fewer characters fit and how many.
TEST_F(EditRuleDialogTest, ATooLongFieldKeepsTheDialogOpenAndTheInstructionUnchanged)
{
    const QString longest(CEditRuleDialog::kMaxText, 'x');
    const QString tooLong = longest + "x";
    const QString euros(43, QChar(0x20AC)); // 43 characters, 129 bytes in UTF-8
    struct Case {
        const char* label;
        QString sender, subject, body;
        const char* message;
        const char* focus;
    } cases[] = {
        {"sender", tooLong, "", "", "Quorvex: Sender must be less than 64 characters long", "1002"},
        {"subject", "bob", tooLong, "", "Quorvex: Subject search phrase must be less than 64 characters long",
         "1033"},
        {"body", "bob", "", tooLong, "Quorvex: Body search phrase must be less than 64 characters long", "1035"},
        {"bytes", euros, "", "",
         "Quorvex: Sender is too long to be stored: the store holds 127 bytes, and a letter such as \"\u00e9\" takes "
         "two of them, one such as \"\u20ac\" three. Of its 43 characters, the first 42 fit.",
         "1002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_boxes.boxes.clear();
        bool stayedOpen = false;
        QString focused;
        const Result r = Edit([&](CEditRuleDialog& d) {
            Fill(d, c.sender, c.subject, c.body);
            PressOk(d);
            stayedOpen = d.isVisible();
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            PressCancel(d);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(m_boxes.boxes.size(), 1u);
        EXPECT_EQ(m_boxes.boxes[0], c.message);
        EXPECT_EQ(focused, c.focus);
        // Nothing of the refused edit reached the instruction.
        EXPECT_EQ(r.sender, "anna");
        EXPECT_EQ(r.subject, "Report");
        EXPECT_EQ(r.type, 0u);
    }
    // 63 characters fit, also where each takes two bytes.
    const QString umlauts(CEditRuleDialog::kMaxText, QChar(0xFC));
    const Result r = Edit([&](CEditRuleDialog& d) {
        Fill(d, umlauts, longest, QString(38, QChar(0xFC)));
        PressOk(d);
        if (d.isVisible())
            PressCancel(d);
    });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.sender, umlauts.toStdString());
    EXPECT_EQ(r.subject, longest.toStdString());
    EXPECT_EQ(r.body.size(), 76u);
}

// The dialog keeps its width while a long sender is typed: the summary wraps inside it.
TEST_F(EditRuleDialogTest, ALongSenderDoesNotWidenTheDialog)
{
    CRegPublication* rule = CRegPublication::MakeNew();
    {
        CEditRuleDialog dialog(nullptr, rule, true);
        dialog.show();
        ProcessEventsFor(50);
        const int width = dialog.width();
        QString sender;
        for (int i = 0; i < 8; ++i) {
            sender += QStringLiteral("accounts.payable.department");
            dialog.SenderEdit()->setText(sender + QStringLiteral("@example.com"));
            ProcessEventsFor(20);
            EXPECT_EQ(dialog.width(), width) << sender.size() << " characters";
        }
        EXPECT_GE(dialog.SummaryLabel()->height(),
                  dialog.SummaryLabel()->heightForWidth(dialog.SummaryLabel()->width()));
    }
    rule->Destroy();
}

// Every line of the summary is shown, however many it wraps to: when the dialog opens with a long
// instruction and while a long sender is typed.
TEST_F(EditRuleDialogTest, TheSummaryShowsEveryLineItWrapsTo)
{
    const auto wholeSummary = [](const CEditRuleDialog& dialog) {
        const QLabel* summary = dialog.SummaryLabel();
        const QWidget* box = summary->parentWidget();
        return summary->height() >= summary->heightForWidth(summary->width()) &&
               box->contentsRect().contains(summary->geometry()) && dialog.rect().contains(box->geometry());
    };
    const QString sender = QStringLiteral("accounts.payable.department@subsidiary.example-company.com");
    CRegPublication* rule = CRegPublication::MakeNew();
    rule->SetSender(sender.toStdString().c_str());
    rule->SetSubjectKeyword("Invoice number overdue reminder");
    rule->SetBodyKeyword("please pay");
    {
        CEditRuleDialog dialog(nullptr, rule, false);
        dialog.show();
        ProcessEventsFor(50);
        EXPECT_GE(dialog.SummaryLabel()->heightForWidth(dialog.SummaryLabel()->width()),
                  3 * dialog.SummaryLabel()->fontMetrics().lineSpacing());
        EXPECT_TRUE(wholeSummary(dialog));
    }
    rule->Destroy();
    rule = CRegPublication::MakeNew();
    {
        CEditRuleDialog dialog(nullptr, rule, true);
        dialog.show();
        ProcessEventsFor(50);
        for (const QString& typed : {sender.left(20), sender, sender + sender}) {
            TypeInto(dialog.SenderEdit(), typed);
            ProcessEventsFor(20);
            EXPECT_TRUE(wholeSummary(dialog)) << typed.toStdString();
        }
    }
    rule->Destroy();
}

TEST_F(EditRuleDialogTest, OnlyOneDialogAtATime)
{
    bool nested = true;
    const Result r = Edit([&](CEditRuleDialog& d) {
        CRegPublication* other = CRegPublication::MakeNew();
        nested = CEditRuleDialog::Run(nullptr, other, true); // refused at once, nothing shown
        other->Destroy();
        PressCancel(d);
    });
    EXPECT_FALSE(nested);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(CEditRuleDialog::IsOpen());
}

TEST_F(EditRuleDialogTest, NewInstructionIsKeptOnlyOnOk)
{
    WhenEditDialogOpens([](CEditRuleDialog& d) {
        EXPECT_EQ(d.windowTitle(), "New Printing Instruction");
        PressOk(d); // unchanged: nothing is made
    });
    EXPECT_EQ(CEditRuleDialog::NewInstruction(nullptr), nullptr);
    WhenEditDialogOpens([](CEditRuleDialog& d) {
        Fill(d, "", "Invoice", "");
        PressOk(d);
    });
    CRegPublication* rule = CEditRuleDialog::NewInstruction(nullptr);
    ASSERT_NE(rule, nullptr);
    EXPECT_STREQ(rule->GetSubjectKeywordCStr(), "Invoice");
    rule->Destroy();
    EXPECT_TRUE(Rules().empty()); // made, not stored: the page stores it
}

} // namespace
} // namespace qv::console
