#include "host/CDialGuard.h"

#include "diallink/CDialupMgr.h"
#include "host/HostLog.h"
#include "host/SystemMessageText.h"
#include "host/TransactionErrors.h"
#include "interfaces/IUtility.h"
#include "platform/inet/InternetAttemptConnect.h"

#include <string>

namespace {

constexpr long kDialFailed = 606;

} // namespace

CDialGuard::CDialGuard(IUtility* utility)
{
    m_dialup = utility ? utility->GetDialupMgr() : nullptr;
    if (!m_dialup)
        throw qv::host::Win32Error{kDialFailed};
    if (!m_dialup->IsInstalled())
        return;
    // "UseDialup" 0: this machine connects without dial-up, whatever ForceDialup says and
    // whether or not the connection probe finds a route.
    if (!m_dialup->get_UseDunFlag())
        return;
    if (!m_dialup->get_ForceDunUsageFlag() && InternetReachable())
        return;
    if (m_dialup->Dial(FALSE)) {
        m_dialled = true;
        return;
    }
    const DWORD error = GetLastError();
    // A failed dial keeps its hold; the guard never gets to End it.
    m_dialup->Hangup();
    m_ended = true;
    if (error == static_cast<DWORD>(ERROR_CANCELLED))
        throw qv::host::Win32Error{ERROR_CANCELLED};
    // The transaction ends without a box: the reason must reach the log.
    std::string reason = error != 0 ? qv::SystemMessageText(static_cast<HRESULT>(error)) : std::string();
    if (reason.empty())
        reason = error != 0 ? "error " + std::to_string(error) : "no reason given";
    qv::host::HostLog(utility, 4, "Dialing failed, no mail is checked: %s", reason.c_str());
    throw qv::host::Win32Error{kDialFailed};
}

CDialGuard::~CDialGuard()
{
    End();
}

bool CDialGuard::InternetReachable()
{
    const bool autoDial = m_dialup->IsWin95RasEnabled() != 0;
    if (autoDial)
        m_dialup->EnableWin95Ras(0);
    const bool reachable = InternetAttemptConnect(0) == ERROR_SUCCESS;
    if (autoDial)
        m_dialup->EnableWin95Ras(1);
    return reachable;
}

void CDialGuard::End()
{
    if (m_ended || !m_dialup)
        return;
    m_ended = true;
    if (m_dialled)
        m_dialup->Hangup();
    else
        m_dialup->ClearCancel();
    m_dialled = false;
}
