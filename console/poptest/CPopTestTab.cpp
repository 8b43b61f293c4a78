#include "console/poptest/CPopTestTab.h"

#include "console/accounts/CEmailOptionsTab.h"
#include "console/poptest/PopTestStrings.h"
#include "console/sheet/SheetHelp.h"
#include "platform/resources/Resources.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace qv::console {

CPopTestTab::CPopTestTab(CSheetPage* accountsTab, QWidget* parent)
    : CPopTestForm(kTemplate, QStringLiteral("Connection Test"), parent),
      m_accounts(dynamic_cast<CEmailOptionsTab*>(accountsTab))
{
    auto* layout = new QVBoxLayout(this);
    BuildCommon(layout);
    m_testAll = new QCheckBox(QStringLiteral("&Test all accounts"), this);
    m_testAll->setObjectName(QString::number(kTestAll));
    m_testFailed = new QCheckBox(QStringLiteral("Test accounts with &errors"), this);
    m_testFailed->setObjectName(QString::number(kTestFailed));
    connect(m_testAll, &QCheckBox::clicked, this, &CPopTestTab::UpdateBoxes);
    layout->addWidget(m_testAll);
    layout->addWidget(m_testFailed);
    layout->addStretch();
    AddCornerPicture(layout, this);
    HelpAreas()->Add(m_testAll, 8000);
    HelpAreas()->Add(m_testFailed, 8000);
    HelpAreas()->Add(this, 8200);
}

bool CPopTestTab::OnSetActive()
{
    InitialiseForm();
    if (!m_boxesSet) {
        m_boxesSet = true;
        m_testAll->setChecked(false);
        m_testFailed->setChecked(true);
        UpdateBoxes();
    }
    return true;
}

void CPopTestTab::UpdateBoxes()
{
    m_testFailed->setEnabled(!m_testAll->isChecked());
}

void CPopTestTab::BeforeStart()
{
    if (!m_boxesSet)
        OnSetActive();
    if (m_accounts)
        m_accounts->SaveIfChanged();
}

CPopTestForm::Filter CPopTestTab::CurrentFilter() const
{
    return Filter{m_testAll->isChecked(), m_testFailed->isChecked()};
}

void CPopTestTab::SetControlsRunning(bool running)
{
    m_testAll->setEnabled(!running);
    m_testFailed->setEnabled(!running);
    if (!running)
        UpdateBoxes();
}

std::string CPopTestTab::HowToTestUnticked() const
{
    return " Tick \"Test all accounts\" to test them too.";
}

void CPopTestTab::AfterTest()
{
    // An account the test switched on shows as switched on.
    if (m_accounts)
        m_accounts->ReloadIfUnchanged();
}

void CPopTestTab::ReportSuccess(const std::string& details)
{
    Host().ClearPullFailedIfSet();
    MessageBoxA(nullptr, (LoadPopTestString(kStrTabSuccess) + details).c_str(), LoadPopTestString(kStrTestCaption).c_str(),
                MB_OK);
}

} // namespace qv::console
