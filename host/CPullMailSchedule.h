#pragma once
// CPullMailSchedule: the PullEmail schedule and the mail transaction it runs (RunMailTransaction):
// resume the components, dial when needed, look for a web upgrade, pull every enabled account
// through its fetch plug-in, then the parse, rule and print steps and the state moves.
//
// A transaction runs on the polling thread when the schedule is due, or on an on-demand thread
// (StartOnDemand, the "check mail now" command); the running flag, under the schedule's lock,
// keeps two from running at once. Cancel (IUtility::CancelAll) makes the transaction skip its
// remaining steps; Stop (the host's close) also ends it at its next check point. Stop waits for
// both threads within its time-out.
//
// Defaults: 08:00 to 17:00, every 60 minutes, every day, suspended (mail is then checked only on
// request). The key also holds "PullFailed" (REG_DWORD): 1 after a check that found an account
// switched off for its failures, or an account whose server no longer offered the TLS that it
// had carried the log-on over (the password was not sent), or that a dial-up error ended, until
// the console clears it.
//
// Whoever waits for a check (qvctl checkmail --wait) reads the run counts: how many transactions
// were claimed and how many have ended, and whether the last one to end failed. Both counts move
// under the schedule's lock together with the running flag, so a transaction that a request has
// claimed is counted the moment the request returns. What the last one to end did not get done
// (each account that failed, and why) is written, before it counts as ended, to the REG_SZ
// "LastCheckFailure" of the Services key ("" when it got all mail), where qvctl reads it.

#include "host/CSchedule.h"
#include "interfaces/IComponent.h"
#include "mailstore/CMsg.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CAccountRecord;
class CComponentManager;
class CServerEnumerator;
class CWebUpgrade;

class CPullMailSchedule final : public CSchedule {
public:
    CPullMailSchedule(CComponentManager* manager, Clock clock = {});
    // Stops both threads (waiting as long as they take), then saves the schedule.
    ~CPullMailSchedule() override;

    // Sets the cancel request (and stops a running web-upgrade check).
    void Cancel() override;
    // The guarded transaction on the calling (polling) thread.
    void Run() override;
    // Starts a transaction on a new thread unless one is running; true when it started (a
    // Cancel from then on stops it).
    bool StartOnDemand();
    bool IsRunning();
    // At start-up: finishes, on the on-demand thread, the parse, rule and print steps that the
    // last run of the relay left undone (a crash, a kill, a close in the middle of a check),
    // instead of leaving that mail to the next check. A check asked for meanwhile, by hand or by
    // the schedule falling due, follows it, once. True when there was such work and it started.
    bool StartLeftoverWork();

    struct RunCounts {
        std::uint32_t claimed = 0; // transactions claimed (started) so far
        std::uint32_t ended = 0;   // transactions ended so far
        // The last one to end did not check every enabled account without an error, found an
        // account switched off for its failures, left mail on a server for want of disk space,
        // or ended in an error or a cancel.
        bool lastFailed = false;
        // The last one to end was stopped because the relay is closing.
        bool lastStopped = false;
    };
    RunCounts GetRunCounts();

    // One transaction on the calling thread.
    void RunMailTransaction();
    // Pulls one account through the running fetch plug-in: 0, or the Win32 error of the failure
    // (1223 when cancelled). *newMail becomes 1 when the account stored mail; *megabytesShort,
    // how much more disk space a message left on the server lacks (0: none was left so).
    long PullAccount(const char* server, CAccountRecord* record, int* newMail, unsigned* megabytesShort = nullptr);

    int GetPullFailed() const { return m_pullFailed; }
    void ClearPullFailed() { m_pullFailed = 0; }
    bool IsCancelRequested() const { return m_cancel != 0; }
    long GetUserID() const { return m_userID; }

    bool Stop(DWORD timeoutMs) override;

protected:
    // A due event is taken unless a check asked for by hand is under way; while the start-up
    // finishes what the last run left, it is queued to follow that.
    bool TakesDueEvent() override;
    void LoadExtra(HKEY key) override;
    void SaveExtra(HKEY key) override;

private:
    struct Transaction;

    bool TryBeginRun();
    bool QueueAfterFinishing();
    void EndRun();
    void OnDemandThread();
    // Starts body on the on-demand thread (under m_threadLock); false when it cannot start.
    bool LaunchThread(std::function<void()> body);
    void LeftoverThread();
    void EndLeftoverWork();

    // MailTransaction.cpp: the work the last run left.
    // Whether messages of the user wait in states 1 to 3 (parse, rules or print not done).
    bool HasLeftoverWork();
    void FinishLeftoverWork();

    // MailTransaction.cpp: the steps.
    bool BeginTransaction(Transaction& tx);
    void EndTransaction(Transaction& tx);
    void RunSteps(Transaction& tx);
    void CheckForUpgrade();
    void PullAllAccounts(Transaction& tx);
    void PullOneAccount(Transaction& tx, CServerEnumerator& walker);
    // Keeps the account's failure count; true when this failure switched the account off.
    bool RecordPullResult(CServerEnumerator& walker, long result);
    // Logs every account that is switched off for its failures, at every check.
    void ReportSwitchedOffAccounts(Transaction& tx);
    void OfferSelfTest(Transaction& tx);
    void TellShortOfSpace(Transaction& tx);
    // Has the local POP3 server offer the ready messages before the transaction ends, so that a
    // mail program that connects once the check has ended gets what it stored.
    void OfferToMailProgram(Transaction& tx);
    // The parse, rule and print steps; onlyWhereWorkWaits: each only when messages wait for it.
    void ProcessMessages(Transaction& tx, bool onlyWhereWorkWaits = false);
    // How many messages of the user are in the states (0 when the store cannot tell).
    long CountWaiting(std::initializer_list<eMessageState> states);
    // How many messages of the user are new (stored by a fetcher, not yet parsed); false when the
    // store cannot tell.
    bool CountNew(long* count);
    // The end of a transaction by an exception: logged, and the transaction marked failed.
    void HandleException(Transaction& tx, std::exception_ptr failure);
    void RunPrintStep(Transaction& tx);
    void HandleWin32Error(Transaction& tx, long code);
    void Status(Transaction& tx, UINT id);
    // Ends the transaction (to its last step) when the schedule is being stopped.
    void Checkpoint();
    bool ShouldStop() const { return IsCancelRequested() || IsStopRequested(); }
    // The transaction under way did not do all its work (see RunCounts::lastFailed): why, naming
    // the account where one failed.
    void MarkFailed(const std::string& why);

    CComponentManager* m_manager;
    const long m_userID = 1;

    std::mutex m_lock; // guards m_running, m_finishing, m_checkQueued and the run counts
    bool m_running = false;
    bool m_finishing = false;   // the running work is the start-up's (StartLeftoverWork)
    bool m_checkQueued = false; // a check was asked for meanwhile: it follows on the same thread
    // The due event the polling thread took was queued (TakesDueEvent): its Run leaves it there.
    std::atomic<bool> m_dueQueued{false};
    RunCounts m_counts;
    std::atomic<bool> m_transactionFailed{false};
    std::mutex m_failureLock; // guards m_failures
    std::vector<std::string> m_failures; // of the transaction under way (MarkFailed)
    // The user was shown that mail stays on a server for want of disk space, and no check has
    // fetched everything since: the box is not shown again at every check.
    bool m_toldShortOfSpace = false;
    std::atomic<int> m_cancel{0};
    std::atomic<int> m_pullFailed{0};

    std::mutex m_threadLock; // guards the on-demand thread's creation and joining
    std::thread m_onDemand;
    HANDLE m_onDemandEnded = nullptr; // manual reset: set as the on-demand thread ends

    std::mutex m_upgradeLock;
    CWebUpgrade* m_upgrade = nullptr; // the check under way, for Cancel
};
