#include "console/schedule/CScheduleHost.h"

#include "console/schedule/CScheduleDialog.h"

#include <QLayout>
#include <QVBoxLayout>

namespace qv::console {

CScheduleHost::~CScheduleHost()
{
    Destroy();
}

bool CScheduleHost::Create(QWidget* area, std::function<void()> markModified)
{
    Destroy();
    m_dialog = new CScheduleDialog(area);
    m_dialog->SetEmbedded(true, std::move(markModified));
    // A child of the page's area, not a window of its own.
    m_dialog->setWindowFlags(Qt::Widget);
    m_dialog->Initialise();
    QLayout* layout = area->layout();
    if (!layout) {
        layout = new QVBoxLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(m_dialog);
    m_dialog->show();
    return true;
}

bool CScheduleHost::Validate()
{
    return m_dialog && m_dialog->Validate();
}

bool CScheduleHost::Save()
{
    return m_dialog && m_dialog->Save();
}

void CScheduleHost::Destroy()
{
    delete m_dialog;
    m_dialog = nullptr;
}

} // namespace qv::console
