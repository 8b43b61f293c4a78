#pragma once
// WebMailEngine: runs one mail check, or one connection test, of one web-mail account. Each
// service's page-flow session derives from it (KestrelSession ...). The plug-in object owns one
// engine for its whole life.
//
// A mail check runs the service's page flow on a worker thread while the calling thread waits
// for it (StartThread, WaitForThread). Every request of the check is made on the engine's one
// Internet session. A cancel (Cancel, from any thread) sets the cancel flag and closes the
// session's handle: the request the worker waits for fails at once, and the worker stops at its
// next check point (ExitIfCancelled), or, when the failed request ends the flow first, the
// check still ends as cancelled. A connection test runs on the calling thread.
//
// Threads: the calling thread and the worker share the engine during a check; Cancel may come
// from a third thread at any time. The cancel flag is atomic; the session pointer is guarded so
// that Cancel only closes the handle of a session that the check still holds, and the session
// object is deleted only by the thread that runs the check, after the worker has ended.
//
// Errors: every failure of a check records a non-zero error code (the Win32, WinInet or
// Winsock number that the plug-in reports to the host); a worker that fails without one is
// given ERROR_INTERNET_INCORRECT_HANDLE_TYPE (12018, "an expected page element is missing"),
// so a failed check is never reported as a success.

#include "interfaces/IPullEngine.h"
#include "interfaces/IUtility.h"
#include "webmail/ComponentLog.h"
#include "webmail/HtmlDocument.h"
#include "webmail/HttpPage.h"
#include "webmail/InternetSession.h"
#include "webmail/MailAccount.h"
#include "webmail/WebUidTracker.h"

#include <atomic>
#include <memory>
#include <mutex>

class WorkerThread;

class WebMailEngine {
public:
    // A worker's procedure: the engine is its argument; exit code 0 for success, 1 for failure.
    using ThreadProcedure = unsigned (*)(void* argument);

    WebMailEngine();
    virtual ~WebMailEngine();
    WebMailEngine(const WebMailEngine&) = delete;
    WebMailEngine& operator=(const WebMailEngine&) = delete;

    // Sets the cancel flag and closes the Internet session's handle (any thread).
    virtual void Cancel();
    // A connection test on the calling thread: open the start page and log on.
    virtual BOOL RunTest(ConnectionTest* test) = 0;
#if !defined(QV_WEBMAIL_BUILD_PLOVER)
    // Reads the message list pages, starting with the loaded page, into list. This build's
    // default finds nothing (FALSE). The Plover build has no such operation: its service keeps
    // no unique-ID list and reads its list pages inside its worker.
    virtual BOOL ReadSummary(HttpPage& page, HtmlDocument& doc, WebUidTracker* list);
#endif
    // FALSE when the page that answered the log-on says that the password is wrong.
    virtual BOOL CheckPassword(HttpPage& page) = 0;
    // The base check: nothing stored yet; a cancel that came before it ends it (ERROR_CANCELLED,
    // the flag cleared, FALSE); otherwise the error code is cleared and the service goes on
    // (TRUE).
    virtual BOOL CheckMail();
    // Logs on from the start page in page; on success page holds the page shown after log-on.
    virtual BOOL Login(HttpPage& page, MailAccount* account) = 0;

    // Creates the account on first use, stores the user id and sets the account's texts. FALSE
    // with the error code saved when a text is refused.
    BOOL SetAccount(const char* server, const char* user, const char* password, long userId);
    MailAccount* Account() const { return m_account.get(); }
    long UserId() const { return m_userId; }
    // The host's service object for status texts; null: no status line (log only).
    void SetStatusSink(IUtility* host) { m_host.store(host); }

    // The session for a check or test: created with the token on first use (user agent
    // "Mozilla/4.04 (compatible; <token>)"), counted per use. FALSE when it cannot be opened.
    BOOL AcquireInternet(const char* token);
    // One use less (all: every use); the last use deletes the session.
    void ReleaseInternet(BOOL all);
    BOOL HasInternet() const;
    InternetSession* InternetHandle() const { return m_session.get(); }

    // Starts procedure(argument) on a worker thread; null when it cannot be started.
    std::unique_ptr<WorkerThread> StartThread(ThreadProcedure procedure, void* argument, unsigned flags = 0,
                                              unsigned stackSize = 0);
    // Waits for the worker's end: TRUE for exit code 0; FALSE for a null thread or exit code 1.
    // Clears the cancel flag.
    BOOL WaitForThread(std::unique_ptr<WorkerThread> thread);
    // On the worker only: when the cancel flag is set, error ERROR_CANCELLED, the flag cleared,
    // the status "Mail check cancelled.", and the worker ends at once (exit code 0), releasing
    // what it holds on the way out.
    void ExitIfCancelled();
    bool IsCancelled() const { return m_cancel.load() != 0; }

    // The status line (when a sink is set and the text is not empty) and the log: level 4 for an
    // error, else 2. A null text does nothing.
    void Status(const char* text, BOOL isError);
    // The text at level 4, then the status "Error! <text>" as an error.
    void ReportError(const char* text);
    void ReportMessageProgress(int n, int total) { ReportProgress("Getting message %d of %d.", n, total); }
    void ReportAttachmentProgress(int n, int total) { ReportProgress("Getting attachment %d of %d.", n, total); }
    void ReportProgress(const char* format, int a, int b);

    // GETs url into page on the engine's session. Failure: "Cannot connect to <url>!" (or
    // "Can't begin an internet session!" without a session), the error code saved, FALSE.
    BOOL OpenPage(const char* url, HttpPage& page);
    // Records a finished message file as a new message (type 1, state 1) of the user. FALSE,
    // with the error code set and the file deleted, when the database cannot take it.
    BOOL StoreMessage(const char* path);

    void SetResultFlag(int n) { m_resultCount = n; }
    int ResultFlag() const { return m_resultCount; }
    // The messages this check has stored (StoreMessage), whatever ended it: the new mail that
    // the plug-in reports.
    int StoredCount() const { return m_storedCount; }
    // error code := the calling thread's last error.
    void SaveLastError() { m_error = GetLastError(); }
    // The calling thread's last error := code, then SaveLastError.
    void SetError(DWORD code);
    // SaveLastError, or ERROR_INTERNET_INCORRECT_HANDLE_TYPE when the last error is 0: for a
    // page element that is not on the page.
    void SaveMissingError();
    DWORD Error() const { return m_error; }

protected:
    ComponentLog m_log;

private:
    friend class WorkerThread;
    // The end of a worker: the exit code that WaitForThread sees.
    unsigned FinishWorker(unsigned exitCode, bool cancelled);
    bool OpenStore();

    std::atomic<int> m_cancel{0};
    std::unique_ptr<MailAccount> m_account;
    std::atomic<IUtility*> m_host{nullptr};
    int m_resultCount = 0;
    int m_storedCount = 0; // written by the worker, read once it has ended
    DWORD m_error = 0;
    mutable std::mutex m_sessionLock; // m_session and m_sessionUses
    std::unique_ptr<InternetSession> m_session;
    int m_sessionUses = 0;
    bool m_storeOpen = false; // this engine holds a start of the mail store's environment
    long m_userId = 0;
};
