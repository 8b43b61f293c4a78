#include "console/accounts/CMailSettingsPage.h"

#include "console/CIconButton.h"
#include "console/accounts/AccountStrings.h"
#include "console/accounts/CEmailOptionsTab.h"
#include "console/sheet/CBaseInstallPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

namespace {

constexpr UINT kPageBitmap = 214;

} // namespace

CMailSettingsPage::CMailSettingsPage(QWidget* parent)
    : CSheetPage(kTemplate, QStringLiteral("E-mail Accounts"), kHelpContext, parent)
{
    QLabel* intro =
        CBaseInstallPage::MakeIntro(this, 1328, QString::fromStdString(LoadAccountString(kStrAccountsPageIntro)));

    m_tab = new CEmailOptionsTab(this);
    m_tab->setObjectName(QStringLiteral("1206"));
    ShowInStep(m_tab);

    auto* right = new QVBoxLayout;
    right->addWidget(intro);
    right->addWidget(m_tab, 1);
    CBaseInstallPage::LayOutHostingStep(this, kPageBitmap, right);
}

CMailSettingsPage::~CMailSettingsPage() = default;

bool CMailSettingsPage::OnSetActive()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardNext);
    return m_tab->OnSetActive();
}

bool CMailSettingsPage::OnKillActive()
{
    return m_tab->OnKillActive();
}

bool CMailSettingsPage::OnWizardNext()
{
    return m_tab->SaveStore();
}

} // namespace qv::console
