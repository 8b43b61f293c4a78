#include "console/schedule/CSchedulePropertyPage.h"

#include "console/schedule/ScheduleStrings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

CSchedulePropertyPage::CSchedulePropertyPage(QWidget* parent)
    : CBaseInstallPage(kTemplateId, QStringLiteral("E-Mail Retrieval Schedule"), kHelpContext, 212, parent)
{
    auto* layout = new QVBoxLayout(this);
    AddTitle(layout);
    auto* intro = new QLabel(ScheduleText(kStrScheduleIntro), this);
    intro->setObjectName("1336");
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* area = new QWidget(this);
    area->setObjectName("1036");
    layout->addWidget(area, 1);
    m_host.Create(area, {});
}

bool CSchedulePropertyPage::OnSetActive()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardNext);
    return true;
}

bool CSchedulePropertyPage::OnWizardNext()
{
    return m_host.Validate() && m_host.Save();
}

} // namespace qv::console
