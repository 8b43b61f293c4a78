#pragma once
// The host's service object, handed to every component and plug-in in Startup and obtained by
// the console through COM activation of CLSID_Utility. All texts are narrow (8-bit).

#include "interfaces/Guids.h"
#include "platform/wintypes.h"

class CDialupMgr;
class CPullMailSchedule;
class CDBConnection;

struct IUtility : IUnknown {
    // Writes the GUID as 36 upper-case characters without braces into out (size bytes, the
    // rest zero-filled). size below 37: out becomes "" and E_OUTOFMEMORY.
    virtual HRESULT FormatGuid(GUID guid, char* out, int size) = 0;
    // Shows the system's text for any hr other than 0; TRUE when hr is not negative.
    virtual BOOL CheckResult(HRESULT hr) = 0;
    // One line of the shared log: level 1 Verbose, 2 Event, 3 Warning, 4 Error.
    virtual HRESULT Log(int level, const char* source, const char* text) = 0;
    virtual long GetUserID() = 0;
    virtual HWND GetMainWindow() = 0;
    virtual HRESULT SetStatus(const char* text) = 0;
    virtual HRESULT CancelAll() = 0;
    virtual HRESULT CheckMailNow() = 0;
    virtual void SuspendAll() = 0;
    virtual void ResumeAll() = 0;
    virtual LRESULT Close(BOOL confirm) = 0;
    virtual CDialupMgr* GetDialupMgr() = 0;
    virtual HRESULT IsTransactionRunning(int* running) = 0;
    virtual CPullMailSchedule* GetPullSchedule() = 0;
    virtual int GetPullFailed() = 0;
    virtual void ClearPullFailed() = 0;
    virtual void CountUnread() = 0;
    virtual long GetUnreadCount() = 0;
    virtual CDBConnection* GetDBConnection() = 0;
    virtual BOOL CreateGreetingMessage() = 0;

protected:
    ~IUtility() = default;
};
