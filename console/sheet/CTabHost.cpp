#include "console/sheet/CTabHost.h"

#include "console/sheet/COptionsTab.h"

namespace qv::console {

CTabHost::CTabHost() = default;

CTabHost::~CTabHost()
{
    Destroy();
}

bool CTabHost::CreateOptionsTab(const QRect& rect, QWidget* parent)
{
    Destroy();
    auto tab = std::make_unique<COptionsTab>();
    tab->hide();
    tab->setParent(parent, Qt::Widget);
    tab->setGeometry(rect);
    tab->Initialise();
    tab->show();
    m_tab = std::move(tab);
    return true;
}

void CTabHost::Destroy()
{
    m_tab.reset();
}

bool CTabHost::Save()
{
    return m_tab && m_tab->Save();
}

void CTabHost::OnSetActive()
{
    if (m_tab)
        m_tab->OnSetActive();
}

void CTabHost::OnKillActive()
{
    if (m_tab)
        (void)m_tab->OnKillActive();
}

} // namespace qv::console
