#pragma once
// CConsoleWindow: the console's hold on the host's hidden background window, one per process.
// Between Startup and Shutdown the console subclasses that window, so that its window
// procedure (StartupWndProc) sees every message first: the tray refresh timer 4096, the single
// click's timer 4097, the tray icon's callback message and the menu commands. Everything else
// goes on to the host's own procedure. Lives on the UI thread.

#include "console/CNotifyIcon.h"
#include "console/TrayIconState.h"
#include "platform/window/Window.h"

#include <QPoint>

struct IUtility;

namespace qv::console {

LRESULT StartupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CConsoleWindow {
public:
    static CConsoleWindow& Instance();

    // Keeps the window's procedure and installs StartupWndProc.
    void Subclass(HWND window);
    // Stops both timers and gives the window its previous procedure back.
    void Restore();

    // Start-up of the tray: the refresh timer, the first view (from the host's pull-failed flag
    // and unread count) and the icon.
    void StartTray(IUtility* host);
    // Removes the icon.
    void StopTray();
    // One tick of the refresh timer: icon, tip and the new-mail sound.
    void RefreshTray();

    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND Window() const { return m_window; }
    WNDPROC PreviousProcedure() const { return m_previous; }
    const CNotifyIcon& Icon() const { return m_icon; }
    const TrayIconState& State() const { return m_state; }
    // How often the refresh asked for the new-mail sound since the tray started.
    int SoundRequests() const { return m_soundRequests; }

private:
    CConsoleWindow() = default;

    void OnTrayCallback(HWND window, LPARAM mouseMessage);
    void OnDoubleClick(HWND window);
    void Show(const TrayView& view);
    LRESULT PassOn(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    WNDPROC m_previous = nullptr;
    CNotifyIcon m_icon;
    TrayIconState m_state;
    QPoint m_savedCursor;
    int m_soundRequests = 0;
};

} // namespace qv::console
