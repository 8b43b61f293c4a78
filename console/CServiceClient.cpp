#include "console/CServiceClient.h"

#include "console/ConsoleStrings.h"
#include "console/SystemErrorText.h"
#include "interfaces/IUtility.h"
#include "platform/resources/Resources.h"

bool CheckComResult(HRESULT code)
{
    if (code == S_OK)
        return true;
    const std::string caption = qv::console::LoadConsoleString(qv::console::kStrComErrorCaption);
    MessageBoxA(nullptr, qv::console::ErrorText(code).c_str(), caption.c_str(), MB_OK);
    return false;
}

CServiceClient::~CServiceClient()
{
    Release();
}

HRESULT CServiceClient::Connect()
{
    if (m_utility)
        return S_OK;
    // Activation needs no apartment here; the call keeps the thread's COM count as expected.
    (void)CoInitialize(nullptr);
    void* object = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_Utility, nullptr, CLSCTX_INPROC_SERVER, IID_IUtility, &object);
    if (SUCCEEDED(hr) && !object)
        hr = E_NOINTERFACE;
    if (CheckComResult(hr))
        m_utility = static_cast<IUtility*>(object);
    return hr;
}

void CServiceClient::Release()
{
    if (IUtility* utility = m_utility) {
        m_utility = nullptr;
        utility->Release();
    }
}

IUtility* CServiceClient::Connected()
{
    Connect();
    return m_utility;
}

bool CServiceClient::CancelAll()
{
    IUtility* utility = Connected();
    return utility && CheckComResult(utility->CancelAll());
}

bool CServiceClient::CheckMailNow()
{
    IUtility* utility = Connected();
    return utility && CheckComResult(utility->CheckMailNow());
}

int CServiceClient::IsTransactionRunning()
{
    IUtility* utility = Connected();
    int running = 0;
    if (!utility || !CheckComResult(utility->IsTransactionRunning(&running)))
        return 0;
    return running;
}

CDialupMgr* CServiceClient::GetDialupMgr()
{
    IUtility* utility = Connected();
    return utility ? utility->GetDialupMgr() : nullptr;
}

bool CServiceClient::SuspendAll()
{
    IUtility* utility = Connected();
    if (!utility)
        return false;
    utility->SuspendAll();
    return true;
}

bool CServiceClient::ResumeAll()
{
    IUtility* utility = Connected();
    if (!utility)
        return false;
    utility->ResumeAll();
    return true;
}

void CServiceClient::Close(bool confirm)
{
    // The close may shut the console down, which releases this client: keep the pointer.
    if (IUtility* utility = Connected())
        utility->Close(confirm ? TRUE : FALSE);
}

void CServiceClient::ClearPullFailedIfSet()
{
    IUtility* utility = Connected();
    if (utility && utility->GetPullFailed() != 0)
        utility->ClearPullFailed();
}
