#include "console/CNotifyIcon.h"

#include "console/ConsoleDisplay.h"
#include "console/ConsoleHost.h"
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

std::function<bool()>& TrayCheck()
{
    static std::function<bool()> check;
    return check;
}

bool TrayAvailable()
{
    return TrayCheck() ? TrayCheck()() : QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace

void CNotifyIcon::SetTrayCheckForTesting(std::function<bool()> check)
{
    TrayCheck() = std::move(check);
}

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
    // The icon exists wherever there is a display, also before a notification area does.
    if (!m_icon && CanShowDialogs()) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (LPARAM message = MouseMessageOf(reason))
                PostMessageA(m_window, kTrayCallbackMessage, kTrayIconId, message);
        });
    }
    Apply();
    if (!m_icon)
        return;
    m_trayPresent = TrayAvailable();
    if (!m_trayPresent)
        LogLine(3, "The desktop has no notification area (system tray): the Quorvex icon will be shown when one "
                   "appears.");
    m_icon->show();
}

void CNotifyIcon::WatchTray()
{
    if (!m_added || !m_icon)
        return;
    const bool present = TrayAvailable();
    if (present == m_trayPresent)
        return;
    m_trayPresent = present;
    if (!present) {
        LogLine(3, "The notification area (system tray) has gone: the Quorvex icon will be shown when it is back.");
        return;
    }
    // Shown again, the icon docks in the notification area that is there now.
    m_icon->hide();
    m_icon->show();
    LogLine(2, "A notification area (system tray) appeared: the Quorvex icon is shown in it.");
}

void CNotifyIcon::Modify()
{
    if (m_added)
        Apply();
}

void CNotifyIcon::Delete()
{
    m_added = false;
    m_trayPresent = false;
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
