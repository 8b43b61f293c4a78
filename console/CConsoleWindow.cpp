#include "console/CConsoleWindow.h"

#include "console/CNewMailSound.h"
#include "console/CTrayMenu.h"
#include "console/ConsoleHost.h"
#include "console/ConsoleMessages.h"
#include "interfaces/IUtility.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

namespace qv::console {

LRESULT StartupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CConsoleWindow::Instance().Handle(window, message, wParam, lParam);
}

CConsoleWindow& CConsoleWindow::Instance()
{
    static CConsoleWindow console;
    return console;
}

void CConsoleWindow::Subclass(HWND window)
{
    m_window = window;
    m_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StartupWndProc)));
    m_icon.SetWindow(window);
}

void CConsoleWindow::Restore()
{
    if (!m_window)
        return;
    if (IsWindow(m_window)) {
        KillTimer(m_window, kRefreshTimer);
        KillTimer(m_window, kSingleClickTimer);
        // Only the console's own procedure is replaced: one installed after it stays.
        if (GetWindowLongPtrA(m_window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&StartupWndProc))
            SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    }
    m_window = nullptr;
    m_previous = nullptr;
}

void CConsoleWindow::StartTray(IUtility* host)
{
    SetTimer(m_window, kRefreshTimer, kRefreshPeriodMs, nullptr);
    host->CountUnread();
    const bool pullFailed = host->GetPullFailed() != 0;
    m_state = TrayIconState();
    m_soundRequests = 0;
    m_icon.SetView(m_state.Start(pullFailed, pullFailed ? 0 : host->GetUnreadCount()));
    m_icon.Add();
}

void CConsoleWindow::StopTray()
{
    m_icon.Delete();
}

void CConsoleWindow::Show(const TrayView& view)
{
    m_icon.SetView(view);
    m_icon.Modify();
}

void CConsoleWindow::RefreshTray()
{
    m_icon.WatchTray();
    IUtility* host = Host();
    const bool pullFailed = host && host->GetPullFailed() != 0;
    const long count = host && !pullFailed ? host->GetUnreadCount() : 0;
    const TrayIconState::Refresh refresh = m_state.Tick(host != nullptr, pullFailed, count);
    if (!refresh.update)
        return;
    if (refresh.playSound) {
        ++m_soundRequests;
        CNewMailSound sound;
        sound.Play();
    }
    Show(refresh.view);
}

void CConsoleWindow::OnDoubleClick(HWND window)
{
    SendMessageA(window, WM_KILLFOCUS, 0, 0);
    KillTimer(window, kSingleClickTimer);
    CTrayMenu& menu = CTrayMenu::Instance();
    if (m_state.ErrorShown()) {
        menu.OpenConfiguration(true);
    } else if (m_state.LastCount() > 0) {
        // The mail is taken as read only when the program to read it started.
        if (menu.StartMailProgram())
            Show(m_state.NoNewMailView()); // at once; the last count shown stays
    } else {
        menu.OpenConfiguration(false);
    }
}

void CConsoleWindow::OnTrayCallback(HWND window, LPARAM mouseMessage)
{
    switch (mouseMessage) {
    case WM_LBUTTONDOWN:
        SendMessageA(window, WM_KILLFOCUS, 0, 0);
        if (Host()) {
            m_savedCursor = QCursor::pos();
            SetTimer(window, kSingleClickTimer, QGuiApplication::styleHints()->mouseDoubleClickInterval(), nullptr);
        }
        break;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(window);
        break;
    case WM_RBUTTONDOWN: {
        KillTimer(window, kSingleClickTimer);
        SendMessageA(window, WM_KILLFOCUS, 0, 0);
        const QPoint cursor = QCursor::pos();
        CTrayMenu::Instance().ShowMainMenu(window, cursor.x(), cursor.y());
        break;
    }
    }
}

LRESULT CConsoleWindow::PassOn(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (previous)
        return CallWindowProcA(previous, window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CConsoleWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Kept before handling: a command may shut the console down, which forgets it.
    const WNDPROC previous = m_previous;
    switch (message) {
    case WM_COMMAND:
        CTrayMenu::Instance().DoCommand(LOWORD(wParam));
        // The host's procedure gets every command after the console, unless the command closed
        // the host and its window is gone.
        if (!IsWindow(window))
            return 0;
        break;
    case WM_TIMER:
        if (wParam == kSingleClickTimer) {
            KillTimer(window, kSingleClickTimer);
            CTrayMenu::Instance().ShowLastCheckMenu(window, m_savedCursor.x(), m_savedCursor.y());
            return 0;
        }
        if (wParam == kRefreshTimer) {
            RefreshTray();
            return 0;
        }
        break;
    case kTrayCallbackMessage:
        if (wParam == kTrayIconId &&
            (lParam == WM_LBUTTONDOWN || lParam == WM_LBUTTONDBLCLK || lParam == WM_RBUTTONDOWN)) {
            OnTrayCallback(window, lParam);
            return 0;
        }
        break;
    default:
        break;
    }
    return PassOn(previous, window, message, wParam, lParam);
}

} // namespace qv::console
