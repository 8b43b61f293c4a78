#pragma once
// CServiceClient: the console's client of the host's service object. It connects on first use
// by creating CLSID_Utility (the host has registered its one service object as that class's
// object, so every creation gives the same object) and holds one reference until Release or
// its destruction, so that the host can destroy the service object once the console has let go.
//
// Every operation connects first; when the connection fails, it does nothing and answers 0 or
// false. Failures are shown by CheckComResult.

#include "platform/wintypes.h"

struct IUtility;
class CDialupMgr;

// 0 gives true; any other code shows its system text in a box (no owner, caption "User
// Interface COM Error", OK) and gives false.
bool CheckComResult(HRESULT code);

class CServiceClient {
public:
    CServiceClient() = default;
    ~CServiceClient();
    CServiceClient(const CServiceClient&) = delete;
    CServiceClient& operator=(const CServiceClient&) = delete;

    // The creation's result (reported through CheckComResult); 0 when connected already.
    HRESULT Connect();
    // Lets go of the service object; the next operation connects again.
    void Release();

    bool CancelAll();
    bool CheckMailNow();
    // The running flag; 0 when the call fails.
    int IsTransactionRunning();
    CDialupMgr* GetDialupMgr();
    // The service object's answer, or false without a connection.
    bool SuspendAll();
    bool ResumeAll();
    // The host closes, asking the user first when confirm is set.
    void Close(bool confirm);
    void ClearPullFailedIfSet();

    // The connected service object (null when none); no reference is added.
    IUtility* Utility() const { return m_utility; }

private:
    IUtility* Connected();

    IUtility* m_utility = nullptr;
};
