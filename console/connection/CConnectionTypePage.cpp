#include "console/connection/CConnectionTypePage.h"

#include "console/connection/CConnectionTab.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

CConnectionTypePage::CConnectionTypePage(QWidget* parent)
    : CBaseInstallPage(kTemplateId, QStringLiteral("Connection Type"), kHelpContext, 213, parent)
{
    auto* layout = new QVBoxLayout(this);
    AddTitle(layout);
    layout->addWidget(MakeIntro(this, 0, QStringLiteral("Enter the type of connection you are using to get your E-mail.")));
    m_tab = new CConnectionTab(this);
    m_tab->setObjectName("1205");
    ShowInStep(m_tab);
    layout->addWidget(m_tab, 1);
}

CConnectionTypePage::~CConnectionTypePage() = default;

bool CConnectionTypePage::OnSetActive()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardNext);
    return m_tab->OnSetActive() && CBaseInstallPage::OnSetActive();
}

bool CConnectionTypePage::OnKillActive()
{
    return m_tab->OnKillActive() && CBaseInstallPage::OnKillActive();
}

bool CConnectionTypePage::OnWizardNext()
{
    return m_tab->ValidateProfile();
}

} // namespace qv::console
