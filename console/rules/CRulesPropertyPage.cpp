#include "console/rules/CRulesPropertyPage.h"

#include "console/rules/CRuleDialog.h"
#include "console/rules/RulesStrings.h"
#include "mailstore/CUserChoices.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

namespace {

// The word of introduction for the stored print choice.
QString IntroFor(unsigned char choice)
{
    const QString change = QStringLiteral("  You can change this setting using the selections below.");
    switch (choice) {
    case CUserChoices::kPrintAll:
        return RulesText(kStrRulesIntro);
    case CUserChoices::kPrintMatching:
        return QStringLiteral("Quorvex is set to print only the messages that match your printing instructions.") +
               change;
    default:
        return QStringLiteral("Quorvex is set not to print incoming messages.") + change;
    }
}

} // namespace

CRulesPropertyPage::CRulesPropertyPage(QWidget* parent)
    : CBaseInstallPage(kTemplateId, QStringLiteral("Printing Instructions"), kHelpContext, 211, parent)
{
    auto* layout = new QVBoxLayout(this);
    AddTitle(layout);
    m_intro = MakeIntro(this, 1338, RulesText(kStrRulesIntro));
    layout->addWidget(m_intro);
    // The page inside is a child, not a window of its own.
    m_rules = new CRuleDialog(this);
    m_rules->setObjectName("1204");
    ShowInStep(m_rules);
    m_intro->setText(JoinBrokenSentences(IntroFor(m_rules->Choice())));
    layout->addWidget(m_rules, 1);
}

CRulesPropertyPage::~CRulesPropertyPage() = default;

bool CRulesPropertyPage::OnSetActive()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardNext);
    m_intro->setText(JoinBrokenSentences(IntroFor(m_rules->Choice())));
    return true;
}

bool CRulesPropertyPage::OnKillActive()
{
    return m_rules->OnKillActive() && CBaseInstallPage::OnKillActive();
}

bool CRulesPropertyPage::OnWizardNext()
{
    return m_rules->SaveChoice() == CRuleDialog::SaveResult::kSaved;
}

void CRulesPropertyPage::Add()
{
    m_rules->Add();
}

void CRulesPropertyPage::Edit()
{
    m_rules->Edit();
}

void CRulesPropertyPage::Delete()
{
    m_rules->Delete();
}

} // namespace qv::console
