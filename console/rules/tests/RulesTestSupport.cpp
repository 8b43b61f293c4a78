#include "console/rules/tests/RulesTestSupport.h"

#include "console/rules/CEditRuleDialog.h"
#include "mailstore/CRegPubIter.h"
#include "mailstore/CRegPublication.h"
#include "mailstore/CUserChoices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qv::console::test {

void AddRule(const std::string& sender, const std::string& subject, const std::string& body, bool active)
{
    CRegPublication* rule = CRegPublication::MakeNew();
    rule->SetType(1);
    rule->SetSender(sender.c_str());
    rule->SetSubjectKeyword(subject.c_str());
    rule->SetSubjectLogic(subject.empty() ? 1 : 3);
    rule->SetBodyKeyword(body.c_str());
    rule->SetBodyLogic(body.empty() ? 1 : 3);
    rule->SetActive(active);
    EXPECT_TRUE(rule->Create());
    rule->Destroy();
}

std::vector<StoredRule> Rules()
{
    std::vector<StoredRule> rules;
    CRegPubIter walk;
    while (CRegPublication* rule = walk.Next()) {
        rules.push_back({rule->GetSenderCStr(), rule->GetSubjectKeywordCStr(), rule->GetBodyKeywordCStr(),
                         rule->GetSubjectLogic(), rule->GetBodyLogic(), rule->GetType(), rule->GetActive()});
        rule->Destroy();
    }
    return rules;
}

int PrintFlag()
{
    return CUserChoices(1).GetPrintFlag();
}

void SetPrintFlag(int flag)
{
    EXPECT_TRUE(CUserChoices(1).SetPrintFlag(static_cast<unsigned char>(flag)));
}

void WhenEditDialogOpens(std::function<void(CEditRuleDialog&)> user)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [user, poll] {
        auto* dialog = dynamic_cast<CEditRuleDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(5, *poll);
            return;
        }
        user(*dialog);
        *poll = nullptr; // breaks the cycle
    };
    QTimer::singleShot(0, *poll);
}

void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->insert(text);
}

void Fill(CEditRuleDialog& dialog, const QString& sender, const QString& subject, const QString& body)
{
    TypeInto(dialog.SenderEdit(), sender);
    TypeInto(dialog.SubjectEdit(), subject);
    TypeInto(dialog.BodyEdit(), body);
}

namespace {

void Press(CEditRuleDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    box->button(which)->click();
}

} // namespace

void PressOk(CEditRuleDialog& dialog)
{
    Press(dialog, QDialogButtonBox::Ok);
}

void PressCancel(CEditRuleDialog& dialog)
{
    Press(dialog, QDialogButtonBox::Cancel);
}

} // namespace qv::console::test
