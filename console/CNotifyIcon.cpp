#include "console/CNotifyIcon.h"

#include "console/ConsoleIcons.h"
#include "console/ConsoleMessages.h"

#include <QSystemTrayIcon>

namespace qv::console {

namespace {

// The message a click of the icon stands for; 0 for clicks the console does not handle.
LPARAM MouseMessageOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: return WM_LBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick: return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context: return WM_RBUTTONDOWN;
    default: return 0;
    }
}

} // namespace

CNotifyIcon::CNotifyIcon() = default;

CNotifyIcon::~CNotifyIcon()
{
    Delete();
}

void CNotifyIcon::SetView(const TrayView& view)
{
    m_view = view;
}

void CNotifyIcon::Add()
{
    m_added = true;
    if (!m_icon && qv::window::HasDisplay() && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (LPARAM message = MouseMessageOf(reason))
                PostMessageA(m_window, kTrayCallbackMessage, kTrayIconId, message);
        });
    }
    Apply();
    if (m_icon)
        m_icon->show();
}

void CNotifyIcon::Modify()
{
    if (m_added)
        Apply();
}

void CNotifyIcon::Delete()
{
    m_added = false;
    m_icon.reset();
}

bool CNotifyIcon::IsShown() const
{
    return m_icon && m_icon->isVisible();
}

void CNotifyIcon::Apply()
{
    if (!m_icon)
        return;
    m_icon->setIcon(ConsoleIcon(m_view.icon));
    m_icon->setToolTip(QString::fromStdString(m_view.tip));
}

} // namespace qv::console
