#pragma once
// CNotifyIcon: the console's icon in the notification area. It keeps what the icon shows (icon
// number and tip) and, where the desktop has a notification area, shows it with
// QSystemTrayIcon, whose clicks it posts to the host window as the callback message
// (wParam: the icon's identifier; lParam: WM_LBUTTONDOWN, WM_LBUTTONDBLCLK or WM_RBUTTONDOWN).
// Without a display there is no icon and nothing blocks; the state is kept all the same. Where the
// desktop has no notification area (yet), a warning goes to the log, and the icon shows as soon
// as one appears (WatchTray, on every tray refresh). Lives on the UI thread.

#include "console/TrayIconState.h"
#include "platform/window/Window.h"

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace qv::console {

class CNotifyIcon {
public:
    CNotifyIcon();
    ~CNotifyIcon();
    CNotifyIcon(const CNotifyIcon&) = delete;
    CNotifyIcon& operator=(const CNotifyIcon&) = delete;

    // The window that receives the callback messages.
    void SetWindow(HWND window) { m_window = window; }
    void SetView(const TrayView& view);
    const TrayView& View() const { return m_view; }

    // NIM_ADD, NIM_MODIFY and NIM_DELETE: show, update and remove the icon.
    void Add();
    void Modify();
    void Delete();

    // True while the icon is added (whether or not a notification area shows it).
    bool IsAdded() const { return m_added; }
    // True when a notification area shows it.
    bool IsShown() const;
    // True while the desktop has a notification area for the icon (as last looked).
    bool HasTray() const { return m_trayPresent; }
    // Looks whether a notification area came or went since the last look: one that came gets
    // the icon; either change is logged.
    void WatchTray();

    // Tests answer for the desktop's notification area (empty: ask the desktop).
    static void SetTrayCheckForTesting(std::function<bool()> check);

private:
    void Apply();

    HWND m_window = nullptr;
    TrayView m_view;
    bool m_added = false;
    bool m_trayPresent = false;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace qv::console
