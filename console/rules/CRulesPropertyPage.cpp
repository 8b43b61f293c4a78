#include "console/rules/CRulesPropertyPage.h"

#include "console/rules/CRuleDialog.h"
#include "console/rules/RulesStrings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

CRulesPropertyPage::CRulesPropertyPage(QWidget* parent)
    : CBaseInstallPage(kTemplateId, QStringLiteral("Printing Instructions"), kHelpContext, 211, parent)
{
    auto* layout = new QVBoxLayout(this);
    AddTitle(layout);
    auto* intro = new QLabel(RulesText(kStrRulesIntro), this);
    intro->setObjectName("1338");
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // The page inside is a child, not a window of its own.
    m_rules = new CRuleDialog(this);
    m_rules->setObjectName("1204");
    layout->addWidget(m_rules, 1);
}

CRulesPropertyPage::~CRulesPropertyPage() = default;

bool CRulesPropertyPage::OnSetActive()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardNext);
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
