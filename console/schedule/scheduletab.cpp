#include "console/schedule/scheduletab.h"

#include "console/ConsoleStrings.h"
#include "console/RegistryAccess.h"
#include "console/sheet/CBaseSetupSheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

namespace {

// "LastCheck" holds at most 259 characters.
constexpr DWORD kLastCheckSize = 260;

} // namespace

scheduletab::scheduletab(QWidget* parent) : CSheetPage(kTemplateId, QStringLiteral("Schedule"), kHelpContext, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* area = new QWidget(this);
    area->setObjectName("1036");
    layout->addWidget(area, 1);
    m_lastCheck = new QLabel(this);
    m_lastCheck->setObjectName("1343");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_lastCheck, 1);
    AddCornerPicture(bottom, this);
    layout->addLayout(bottom);
    m_host.Create(area, [this] { SetModified(true); });
}

bool scheduletab::OnSetActive()
{
    ShowLastCheck();
    return true;
}

void scheduletab::ShowLastCheck()
{
    char lastCheck[kLastCheckSize] = {};
    try {
        RegReadString(HKEY_LOCAL_MACHINE, kServicesKey, "LastCheck", lastCheck, sizeof lastCheck, false);
    } catch (const CRegistryException&) {
        m_lastCheck->clear();
        return;
    }
    QString text = QString::fromStdString(LoadConsoleString(kStrLastChecked));
    m_lastCheck->setText(text.replace(QStringLiteral("%s"), QString::fromLocal8Bit(lastCheck)));
}

bool scheduletab::OnApply()
{
    if (!m_host.Validate() || !m_host.Save())
        return false;
    SetModified(false);
    return true;
}

void scheduletab::SetModified(bool modified)
{
    m_modified = modified;
    // The sheet enables its Apply button while a page has changes.
    if (auto* sheet = dynamic_cast<CBaseSetupSheet*>(Frame()))
        sheet->SetModified(this, modified);
}

} // namespace qv::console
