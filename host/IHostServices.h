#pragma once
// IHostServices: what the service object (CUtility) needs of the host's component manager and
// console. The host implements it with its component manager and hands it to the service object
// with CUtility::SetHostServices while the manager exists (null before it is made and after it
// is gone: the service object then answers "no component manager").
//
// The running fetch plug-in is not part of these fan-outs: it lives in the service object's
// guarded slot (CUtility::SetRunningPlugin), which the service object cancels, suspends and
// resumes itself, before calling the operations below.
//
// The service object calls these from any thread (the console's UI thread, the transaction
// threads); the host keeps the manager and its components alive while it is set.

#include "platform/wintypes.h"

class CPullMailSchedule;

class IHostServices {
public:
    // The host's hidden background window.
    virtual HWND GetMainWindow() = 0;
    // Passes the text unchanged to the console's SetStatus; E_UNEXPECTED without a console.
    virtual HRESULT SetStatus(const char* text) = 0;
    // The cancel of the PullEmail and the DeleteEmail schedule (their work sees it at once), and
    // CancelOperation on the PrintWorker, Message Driver, Rule Engine and Database (those that
    // exist).
    virtual void CancelAll() = 0;
    // Suspend / Resume on the PrintWorker, Message Driver, Rule Engine and Database.
    virtual void SuspendAll() = 0;
    virtual void ResumeAll() = 0;
    // Starts a mail transaction on its own thread unless one is running; nothing without a
    // PullEmail schedule.
    virtual void CheckMailNow() = 0;
    // Stores confirm as the ask-before-closing flag and sends WM_CLOSE (wParam 0) to the
    // background window; returns what the send returns.
    virtual LRESULT Close(BOOL confirm) = 0;
    // How many mail transactions run now.
    virtual int GetRunningTransactionCount() = 0;
    // The live PullEmail schedule, null when there is none; its PullFailed flag (0 without a
    // schedule), and clearing it in memory.
    virtual CPullMailSchedule* GetPullSchedule() = 0;
    virtual int GetPullFailed() = 0;
    virtual void ClearPullFailed() = 0;
    // Composes the welcome message and stores it for the mail program; FALSE on failure.
    virtual BOOL CreateGreetingMessage() = 0;

protected:
    ~IHostServices() = default;
};
