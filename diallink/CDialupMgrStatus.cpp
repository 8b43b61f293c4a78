// Status text, the status window, the connection-state notifications and the log.

#include "diallink/CDialupMgr.h"

#include "diallink/DialLinkStrings.h"
#include "diallink/DialStatusWindow.h"

#include "interfaces/IUtility.h"
#include "mailstore/CNamedLogFile.h"
#include "platform/window/Window.h"

#include <mutex>

namespace {

constexpr const char* kLogSource = "DialLink";
// How long the status window stays up after a dial has ended.
constexpr int kHideDelayMs = 5000;

// The status window of the process's manager, for the notification function, which has no
// manager of its own.
std::mutex g_windowLock;
DialStatusWindow* g_statusWindow = nullptr;

} // namespace

void CDialupMgr::CreateStatusWindow()
{
    if (!qv::window::HasDisplay())
        return;
    m_statusWindow = std::make_unique<DialStatusWindow>([this] { CancelDial(); });
    std::lock_guard lock(g_windowLock);
    g_statusWindow = m_statusWindow.get();
}

void CDialupMgr::DestroyStatusWindow()
{
    {
        std::lock_guard lock(g_windowLock);
        if (g_statusWindow == m_statusWindow.get())
            g_statusWindow = nullptr;
    }
    m_statusWindow.reset();
}

// Text goes to the status window while the dial shows it, else to the service object's status
// line. Where there is no display (so no window), the status line has it either way.
void CDialupMgr::ShowStatus(const std::string& text)
{
    if (text.empty())
        return;
    if (m_bShowWindow && m_statusWindow) {
        m_statusWindow->SetText(text);
        return;
    }
    if (IUtility* utility = m_pIUtility.load())
        utility->SetStatus(text.c_str());
}

void CDialupMgr::ShowStatusWindow(bool show)
{
    if (!m_statusWindow)
        return;
    if (!show)
        m_statusWindow->Hide();
    else if (m_bShowWindow)
        m_statusWindow->Show();
}

void CDialupMgr::HideWindowAfterDelay()
{
    if (m_statusWindow && m_bShowWindow)
        m_statusWindow->HideAfter(kHideDelayMs);
}

void CDialupMgr::RasDialHandler(UINT, RASCONNSTATE state, DWORD)
{
    Log(2, qv::diallink::LoadDialLinkString(qv::diallink::StateStringId(state)));
    if (state != RASCS_Authenticate)
        return;
    std::lock_guard lock(g_windowLock);
    if (g_statusWindow)
        g_statusWindow->SetText("Attempting DUN logon");
}

void CDialupMgr::Log(int level, const std::string& text)
{
    static CNamedLogFile log(kLogSource);
    log.Log(text.c_str(), level);
}
