#include "console/schedule/CSchedulePropertyPage.h"

#include "console/schedule/CScheduleDialog.h"
#include "console/schedule/ScheduleStrings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

CSchedulePropertyPage::CSchedulePropertyPage(QWidget* parent)
    : CBaseInstallPage(kTemplateId, QStringLiteral("E-Mail Retrieval Schedule"), kHelpContext, 212, parent)
{
    auto* layout = new QVBoxLayout(this);
    AddTitle(layout);
    m_intro = MakeIntro(this, 1336, ScheduleText(kStrScheduleIntro));
    layout->addWidget(m_intro);
    auto* area = new QWidget(this);
    area->setObjectName("1036");
    layout->addWidget(area, 1);
    AddCornerPicture(layout, this);
    // The first line follows the mode the user picks (every change of the panel reaches it).
    m_host.Create(area, [this] { ShowIntro(); });
    ShowIntro();
}

// What the panel is set to: the stored mode, then the one the user picks.
void CSchedulePropertyPage::ShowIntro()
{
    if (!m_host.Dialog())
        return;
    const QString change = QStringLiteral("  You can change this setting using the selections below.");
    QString text;
    switch (m_host.Dialog()->CurrentMode()) {
    case CScheduleDialog::kOnceADay:
        text = ScheduleText(kStrScheduleIntro);
        break;
    case CScheduleDialog::kInterval:
        text = QStringLiteral("Quorvex is set to retrieve messages at selected intervals.") + change;
        break;
    case CScheduleDialog::kOnRequest:
        text = QStringLiteral("Quorvex is set to retrieve messages only on request.") + change;
        break;
    }
    m_intro->setText(JoinBrokenSentences(text));
}

bool CSchedulePropertyPage::OnSetActive()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardNext);
    ShowIntro();
    return true;
}

bool CSchedulePropertyPage::OnWizardNext()
{
    return m_host.Validate() && m_host.Save();
}

} // namespace qv::console
