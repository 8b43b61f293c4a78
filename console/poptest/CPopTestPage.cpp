#include "console/poptest/CPopTestPage.h"

#include "console/poptest/PopTestStrings.h"
#include "console/sheet/CBaseInstallPage.h"
#include "console/sheet/SheetHelp.h"
#include "platform/resources/Resources.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

namespace {

constexpr UINT kPageBitmap = 215;

} // namespace

CPopTestPage::CPopTestPage(QWidget* parent) : CPopTestForm(kTemplate, QStringLiteral("Connection Test"), parent)
{
    auto* intro = new QLabel(QString::fromStdString(LoadPopTestString(kStrPageIntro)), this);
    intro->setObjectName(QStringLiteral("1046"));
    intro->setWordWrap(true);
    auto* wait = new QLabel(QStringLiteral("Please wait, this may take a few minutes!"), this);
    wait->setObjectName(QString::number(kPleaseWait));
    wait->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    wait->hide();
    SetPleaseWait(wait);

    auto* right = new QVBoxLayout;
    right->addWidget(intro);
    BuildCommon(right);
    right->addWidget(wait);
    right->addStretch();
    AddCornerPicture(right, this);
    HelpAreas()->Add(wait, 8000);
    HelpAreas()->Add(this, 8200);
    CBaseInstallPage::LayOutHostingStep(this, kPageBitmap, right);
}

bool CPopTestPage::OnSetActive()
{
    InitialiseForm();
    if (Frame())
        Frame()->SetWizardButtons(kWizardBack | kWizardNext);
    return true;
}

void CPopTestPage::SetControlsRunning(bool running)
{
    if (Frame())
        Frame()->SetWizardButtons(running ? 0u : unsigned{kWizardBack | kWizardNext});
}

void CPopTestPage::ReportSuccess(const std::string& details)
{
    MessageBoxA(nullptr, (LoadPopTestString(kStrPageSuccess) + details).c_str(), LoadPopTestString(kStrTestCaption).c_str(),
                MB_OK);
}

} // namespace qv::console
