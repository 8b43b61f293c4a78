#include "console/sheet/WizardSteps.h"

#include "console/ConsoleIcons.h"
#include "console/RunWizardFlag.h"
#include "console/SaveFailure.h"
#include "console/sheet/COptionsTab.h"
#include "console/sheet/SheetStrings.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

namespace {

QLabel* AddLabel(QLayout* layout, QWidget* page, int id, const QString& text)
{
    auto* label = new QLabel(text, page);
    label->setObjectName(QString::number(id));
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

} // namespace

CWelcomePage::CWelcomePage(QWidget* parent)
    : CBaseInstallPage(kTemplateId, "Welcome", kHelpContext, 210, parent)
{
    auto* layout = new QVBoxLayout(this);
    AddTitle(layout);
    const QString text = SheetQText(kStrWelcomeText).replace("%s", SheetQText(kStrSheetProductName));
    layout->addWidget(MakeIntro(this, 1034, text));
    AddLabel(layout, this, 1036,
             "Quorvex fetches your e-mail, prints the messages that match your printing instructions "
             "and passes every message on to your own e-mail application.\n\n"
             "Click \"Help\" for more information.\n\nClick \"Next>\" to continue.");
    layout->addStretch(1);
    AddCornerPicture(layout, this);
}

bool CWelcomePage::OnSetActive()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardNext);
    return true;
}

CEmailBrowserPage::CEmailBrowserPage(QWidget* parent)
    : CBaseInstallPage(kTemplateId, "Preferred E-Mail Application", kHelpContext, 214, parent)
{
    auto* layout = new QVBoxLayout(this);
    AddTitle(layout);
    layout->addWidget(MakeIntro(this, 1328, SheetQText(kStrChooseApplication)));
    m_tabArea = new QWidget(this);
    m_tabArea->setObjectName("1206");
    auto* areaLayout = new QVBoxLayout(m_tabArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabArea, 1);
}

CEmailBrowserPage::~CEmailBrowserPage()
{
    m_host.Destroy();
}

bool CEmailBrowserPage::OnSetActive()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardNext);
    // The tab is made when the step first shows, so it sees what the earlier steps stored.
    if (!m_created) {
        m_created = true;
        if (m_host.CreateOptionsTab(m_tabArea->rect(), m_tabArea)) {
            ShowInStep(m_host.Tab());
            m_tabArea->layout()->addWidget(m_host.Tab());
        }
    }
    m_host.OnSetActive();
    return true;
}

bool CEmailBrowserPage::OnKillActive()
{
    m_host.OnKillActive();
    return true;
}

bool CEmailBrowserPage::OnWizardNext()
{
    return m_host.Save();
}

CFinishPage::CFinishPage(QWidget* parent)
    : CBaseInstallPage(kTemplateId, "Initial Configuration Complete", kHelpContext, 216, parent)
{
    auto* layout = new QVBoxLayout(this);
    AddTitle(layout);
    layout->addWidget(MakeIntro(this, 1047, SheetQText(kStrFinishText)));
    auto* icons = new QGridLayout;
    auto* quorvex = new QLabel(this);
    quorvex->setPixmap(ConsoleIconPixmap(kIconQuorvex));
    auto* newMail = new QLabel(this);
    newMail->setPixmap(ConsoleIconPixmap(kIconNewMail));
    icons->addWidget(quorvex, 0, 0);
    icons->addWidget(newMail, 1, 0);
    // The texts wrap at the step's width: the wizard fits a small screen.
    icons->addWidget(MakeIntro(this, 1057, SheetQText(kStrFinishIconText)), 0, 1);
    icons->addWidget(MakeIntro(this, 0, "This icon shows that new e-mail has arrived."), 1, 1);
    // Each text stays beside its icon however wide the step is: the texts take the room.
    icons->setColumnStretch(1, 1);
    layout->addLayout(icons);
    layout->addStretch(1);
    AddCornerPicture(layout, this);
}

bool CFinishPage::OnSetActive()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardFinish);
    return true;
}

bool CFinishPage::OnWizardBack()
{
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardNext);
    return true;
}

bool CFinishPage::OnWizardFinish()
{
    // The set-up is complete: the wizard does not run at the next start. Where that cannot be
    // stored the wizard stays on this step, so the user may try again or cancel.
    std::string why;
    if (!ClearRunWizard(&why)) {
        ReportSaveFailure("The end of the set-up", why);
        return false;
    }
    return true;
}

} // namespace qv::console
