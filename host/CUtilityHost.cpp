// The service object's operations that reach the host's component manager and console through
// IHostServices, and the running fetch plug-in's guarded slot.

#include "host/CUtility.h"

void CUtility::SetHostServices(IHostServices* host)
{
    m_host = host;
}

void CUtility::SetRunningPlugin(IPullEngine* plugin)
{
    m_runningPlugin.Set(plugin);
}

void CUtility::ClearRunningPlugin()
{
    m_runningPlugin.Clear();
}

HWND CUtility::GetMainWindow()
{
    IHostServices* host = m_host;
    return host ? host->GetMainWindow() : nullptr;
}

HRESULT CUtility::SetStatus(const char* text)
{
    IHostServices* host = m_host;
    return host ? host->SetStatus(text) : E_UNEXPECTED;
}

HRESULT CUtility::CancelAll()
{
    IHostServices* host = m_host;
    if (!host)
        return E_UNEXPECTED;
    if (m_suspended)
        return S_OK; // already cancelled (or suspended) since the last resume
    // The host's cancel request first: a transaction whose dial or pull ends because of this
    // cancel must already see it when that call returns, or it would count the pull as failed
    // and go on with its steps.
    host->CancelAll();
    m_dialupMgr.CancelDial();
    m_runningPlugin.Cancel();
    m_suspended = 1;
    return S_OK;
}

void CUtility::CancelForShutdown()
{
    if (IHostServices* host = m_host)
        host->CancelAll();
    m_dialupMgr.CancelDial();
    m_runningPlugin.Cancel();
}

HRESULT CUtility::CheckMailNow()
{
    IHostServices* host = m_host;
    if (!host)
        return E_UNEXPECTED;
    host->CheckMailNow();
    return S_OK;
}

void CUtility::SuspendAll()
{
    IHostServices* host = m_host;
    if (!host || m_suspended)
        return;
    m_runningPlugin.Suspend();
    host->SuspendAll();
    m_suspended = 1;
}

void CUtility::ResumeAll()
{
    IHostServices* host = m_host;
    if (!host || !m_suspended)
        return;
    m_runningPlugin.Resume();
    host->ResumeAll();
    m_suspended = 0;
}

LRESULT CUtility::Close(BOOL confirm)
{
    IHostServices* host = m_host;
    return host ? host->Close(confirm) : 0;
}

HRESULT CUtility::IsTransactionRunning(int* running)
{
    IHostServices* host = m_host;
    if (!running || !host)
        return E_UNEXPECTED;
    *running = host->GetRunningTransactionCount() > 0 ? 1 : 0;
    return S_OK;
}

CPullMailSchedule* CUtility::GetPullSchedule()
{
    IHostServices* host = m_host;
    return host ? host->GetPullSchedule() : nullptr;
}

int CUtility::GetPullFailed()
{
    IHostServices* host = m_host;
    return host ? host->GetPullFailed() : 0;
}

void CUtility::ClearPullFailed()
{
    if (IHostServices* host = m_host)
        host->ClearPullFailed();
}

BOOL CUtility::CreateGreetingMessage()
{
    IHostServices* host = m_host;
    return host ? host->CreateGreetingMessage() : FALSE;
}
