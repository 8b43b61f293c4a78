// The mail transaction of the PullEmail schedule: its frame, its error handling and the steps
// after the pull.

#include "host/CPullMailSchedule.h"
#include "host/PullTransaction_private.h"

#include "host/AccountFailure.h"
#include "host/CComponentManager.h"
#include "host/CDialGuard.h"
#include "host/CPrintStepMessages.h"
#include "host/CUtility.h"
#include "host/CWebUpgrade.h"
#include "host/HostLimits.h"
#include "host/HostLog.h"
#include "host/HostStrings.h"
#include "host/PrintProgress.h"
#include "host/SystemMessageText.h"
#include "host/TransactionErrors.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CMsg.h"
#include "platform/resources/Resources.h"
#include "platform/sync/Sync.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>

using qv::host::HostLog;
using qv::host::HostLogText;
using qv::host::LoadHostString;

namespace {

constexpr long kErrorDiskFull = ERROR_DISK_FULL;
constexpr long kFirstDialError = 600;
constexpr long kLastDialError = 753;

// "%c. Checking for new messages..." with the local date and time.
std::string CheckingLine()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[256] = {};
    std::strftime(text, sizeof text, LoadHostString(qv::host::kStrCheckingLog).c_str(), &local);
    return text;
}

} // namespace

void CPullMailSchedule::Status(Transaction& tx, UINT id)
{
    if (tx.console)
        tx.console->SetStatus(LoadHostString(id).c_str());
}

void CPullMailSchedule::Checkpoint()
{
    if (IsStopRequested())
        throw qv::host::TransactionStopped{};
}

bool CPullMailSchedule::BeginTransaction(Transaction& tx)
{
    m_manager->TransactionStarted();
    tx.utility = m_manager->GetUtility();
    tx.ruleEngine = m_manager->GetRuleEngine();
    tx.messageDriver = m_manager->GetMessageDriver();
    tx.printWorker = m_manager->GetPrintWorker();
    tx.console = m_manager->GetConsole();
    if (!tx.utility || !tx.ruleEngine || !tx.messageDriver || !tx.printWorker || !tx.console) {
        m_manager->TransactionEnded();
        return false;
    }
    // Only a cancel made after this point stops this transaction's dial.
    if (CDialupMgr* dialup = tx.utility->GetDialupMgr())
        dialup->ClearCancel();
    return true;
}

void CPullMailSchedule::EndTransaction(Transaction& tx)
{
    tx.console->ShowStatus(FALSE);
    HostLogText(tx.utility, 1, LoadHostString(qv::host::kStrTransactionDoneLog));
    Save(); // PullFailed reaches the registry
    m_manager->TransactionEnded();
    // What the check held for its messages is free now; the heap would keep it for as long as
    // the relay runs, as large as the largest check made it.
    ReleaseFreeHeapMemory();
}

void CPullMailSchedule::RunMailTransaction()
{
    Transaction tx;
    if (!m_manager || !BeginTransaction(tx)) {
        MarkFailed("the check could not be started");
        return;
    }
    try {
        RunSteps(tx);
    } catch (...) {
        HandleException(tx, std::current_exception());
    }
    if (IsStopRequested())
        MarkFailed("Quorvex was closed during the check");
    else if (IsCancelRequested())
        MarkFailed("the check was cancelled");
    EndTransaction(tx);
}

void CPullMailSchedule::HandleException(Transaction& tx, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const qv::host::TransactionStopped&) {
        // The host closes: straight to the end.
        MarkFailed("Quorvex was closed during the check");
    } catch (const qv::host::Win32Error& error) {
        HandleWin32Error(tx, error.code);
    } catch (short code) {
        MarkFailed("a database error ended the check");
        Status(tx, qv::host::kStrDatabaseErrorStatus);
        HostLogText(tx.utility, 3, LoadHostString(qv::host::kStrDatabaseErrorLog));
        (void)code;
    } catch (const char* text) {
        MarkFailed(std::string("an internal error ended the check: ") + (text ? text : ""));
        Status(tx, qv::host::kStrInternalErrorStatus);
        HostLogText(tx.utility, 3, text ? text : "");
    } catch (...) {
        MarkFailed("an unexpected internal error ended the check");
        Status(tx, qv::host::kStrUnexpectedErrorStatus);
        HostLogText(tx.utility, 3, LoadHostString(qv::host::kStrUnknownExceptionLog));
    }
}

long CPullMailSchedule::CountWaiting(std::initializer_list<eMessageState> states)
{
    try {
        CDBConnection connection;
        CMsg messages;
        long count = 0;
        for (eMessageState state : states)
            count += std::max(messages.DBGetMsgCount(m_userID, state, &connection), 0L);
        return count;
    } catch (...) {
        return 0; // the steps of the next check find them
    }
}

bool CPullMailSchedule::CountNew(long* count)
{
    try {
        CDBConnection connection;
        CDBStatement query(&connection);
        return query.Execute("SELECT COUNT(*) FROM Message WHERE userID = ? AND state = ?", {m_userID, eStateNew}) &&
               query.Fetch() && query.GetLong(1, count);
    } catch (...) {
        return false;
    }
}

bool CPullMailSchedule::HasLeftoverWork()
{
    return CountWaiting({eStateNew, eStateParsed, eStateToPrint}) > 0;
}

// A run of the relay that ended in the middle of a check (a crash, a kill, a close) leaves
// messages stored but not parsed, parsed but not matched, or chosen but not printed: none of
// them reaches the mail program until their steps are done. They are done now, at the start,
// not at the next check, which may be an hour away.
void CPullMailSchedule::FinishLeftoverWork()
{
    Transaction tx;
    if (!m_manager || !BeginTransaction(tx))
        return;
    try {
        HostLog(tx.utility, 2, "Finishing the processing of %ld message(s) that the last run of Quorvex left undone.",
                CountWaiting({eStateNew, eStateParsed, eStateToPrint}));
        tx.utility->ResumeAll();
        ProcessMessages(tx, true);
        tx.utility->CountUnread();
        OfferToMailProgram(tx);
    } catch (...) {
        HandleException(tx, std::current_exception());
    }
    m_manager->TransactionEnded();
    ReleaseFreeHeapMemory();
}

void CPullMailSchedule::RunSteps(Transaction& tx)
{
    tx.utility->ResumeAll();
    Checkpoint();
    tx.console->ShowStatus(TRUE);
    Status(tx, qv::host::kStrCheckingStatus);
    HostLogText(tx.utility, 2, CheckingLine());
    m_pullFailed = 0;

    CDialGuard dial(tx.utility);
    if (!ShouldStop())
        CheckForUpgrade();
    PullAllAccounts(tx);
    if (!ShouldStop())
        ReportSwitchedOffAccounts(tx);
    OfferSelfTest(tx);
    ProcessMessages(tx);
    tx.utility->CountUnread();
    OfferToMailProgram(tx);
    // Only a check that got everything found no new mail; one that failed has said why.
    if (tx.newMail == 0 && !IsCancelRequested() && !m_transactionFailed)
        HostLogText(tx.utility, 2, LoadHostString(qv::host::kStrNoNewMessagesLog));
    dial.End();
    TellShortOfSpace(tx);
}

void CPullMailSchedule::OfferToMailProgram(Transaction& tx)
{
    IPopProxy* server = m_manager->GetPopProxy();
    if (!server || IsStopRequested())
        return;
    if (server->OfferReadyMessages(qv::host::kOfferWaitMs) == S_OK)
        return;
    const std::string why = "the local POP3 server did not offer the new mail within " +
                            std::to_string(qv::host::kOfferWaitMs / 1000) + " seconds";
    HostLogText(tx.utility, 3,
                "The mail check has ended, but " + why + ": a mail program that collects now may not get it yet.");
    MarkFailed(why);
}

// Mail left on a server for want of disk space: the user is shown how much room is lacking once,
// when it begins, and not again at every check while it lasts (each check's log says it).
void CPullMailSchedule::TellShortOfSpace(Transaction& tx)
{
    if (tx.megabytesShort == 0) {
        if (tx.allPulled)
            m_toldShortOfSpace = false;
        return;
    }
    if (m_toldShortOfSpace || ShouldStop())
        return;
    m_toldShortOfSpace = true;
    char text[512];
    std::snprintf(text, sizeof text, LoadHostString(qv::host::kStrDiskShort).c_str(), tx.megabytesShort);
    MessageBoxTimeoutA(nullptr, text, LoadHostString(qv::host::kStrErrorCaption).c_str(), MB_OK | MB_ICONWARNING,
                       m_manager->GetBoxTimeout());
}

void CPullMailSchedule::CheckForUpgrade()
{
    CWebUpgrade upgrade(m_manager->GetUtility());
    upgrade.SetTimeLimit(m_manager->GetUpgradeLimit());
    {
        std::lock_guard lock(m_upgradeLock);
        m_upgrade = &upgrade;
    }
    if (ShouldStop())
        upgrade.Cancel();
    int mustShutDown = 0;
    try {
        upgrade.HandleUpgradeNotification(&mustShutDown);
    } catch (...) {
        std::lock_guard lock(m_upgradeLock);
        m_upgrade = nullptr;
        throw;
    }
    {
        std::lock_guard lock(m_upgradeLock);
        m_upgrade = nullptr;
    }
    if (mustShutDown)
        throw qv::host::Win32Error{0}; // the set-up program takes over
}

namespace {

// The question after a check that switched accounts off: which ones, why, what it means and how to
// switch them on, and whether to run the Connection Test that can do it.
std::string SelfTestQuestion(const std::vector<std::string>& accounts)
{
    const bool one = accounts.size() == 1;
    std::string text = one ? "Quorvex has switched off an account whose mail it could not get:\n"
                           : "Quorvex has switched off accounts whose mail it could not get:\n";
    for (const std::string& account : accounts)
        text += "\n" + account;
    // Each thing to know on a line of its own: a box nobody sees is logged line by line.
    text += one ? "\n\nIt is no longer checked, and its mail stays on the server.\nTo switch it on again, run the "
                  "Connection Test, which switches on an account that passes it, or tick the account on the E-mail "
                  "Accounts tab of \"Configure Quorvex\"."
                : "\n\nThey are no longer checked, and their mail stays on the server.\nTo switch one on again, run "
                  "the Connection Test, which switches on an account that passes it, or tick the account on the "
                  "E-mail Accounts tab of \"Configure Quorvex\".";
    return text + "\n\nWould you like to run the Connection Test now?";
}

} // namespace

void CPullMailSchedule::OfferSelfTest(Transaction& tx)
{
    // Asked once, by the check that switched an account off; later checks log it (see
    // ReportSwitchedOffAccounts).
    if (!tx.accountDisabled)
        return;
    if (tx.lastResult == kErrorDiskFull)
        throw qv::host::Win32Error{kErrorDiskFull};
    if (ShouldStop())
        return; // nobody is to be asked while the work is being stopped
    // No (the default) and the time-out go on with the parse step.
    int answer = MessageBoxTimeoutA(nullptr, SelfTestQuestion(tx.switchedOff).c_str(),
                                    LoadHostString(qv::host::kStrErrorCaption).c_str(),
                                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, m_manager->GetBoxTimeout());
    if (answer == IDYES) {
        m_manager->RequestPopTest();
        throw qv::host::Win32Error{0};
    }
}

void CPullMailSchedule::ProcessMessages(Transaction& tx, bool onlyWhereWorkWaits)
{
    // Left-over work runs only the steps that have messages to work on: a step with nothing to
    // do would say so ("No messages to print") while the next one works.
    const auto waiting = [this, onlyWhereWorkWaits](std::initializer_list<eMessageState> states) {
        return !onlyWhereWorkWaits || CountWaiting(states) > 0;
    };
    Checkpoint();
    if (!IsCancelRequested() && waiting({eStateNew})) {
        Status(tx, qv::host::kStrParsingStatus);
        HostLogText(tx.utility, 1, LoadHostString(qv::host::kStrParsingLog));
        tx.messageDriver->Run();
    }
    Checkpoint();
    if (!IsCancelRequested() && waiting({eStateParsed})) {
        Status(tx, qv::host::kStrRulesStatus);
        HostLogText(tx.utility, 1, LoadHostString(qv::host::kStrRulesLog));
        tx.ruleEngine->Run();
    }
    Checkpoint();
    if (!IsCancelRequested() && waiting({eStateParsed, eStateToPrint}))
        RunPrintStep(tx);
}

namespace {

// Watches the status texts for as long as the print step runs, whatever way it ends.
class StatusWatch {
public:
    StatusWatch(CComponentManager* manager, qv::host::IStatusWatcher* watcher) : m_manager(manager)
    {
        m_manager->WatchStatus(watcher);
    }
    ~StatusWatch() { m_manager->WatchStatus(nullptr); }
    StatusWatch(const StatusWatch&) = delete;
    StatusWatch& operator=(const StatusWatch&) = delete;

private:
    CComponentManager* m_manager;
};

} // namespace

void CPullMailSchedule::RunPrintStep(Transaction& tx)
{
    CDBConnection connection;
    CPrintStepMessages messages;
    messages.Take(&connection, m_userID);
    Status(tx, qv::host::kStrPrintStatus);
    HostLogText(tx.utility, 1, LoadHostString(qv::host::kStrPrintLog));
    PrintProgress progress;
    {
        StatusWatch watch(m_manager, &progress);
        tx.printWorker->Run();
    }
    // The moves follow every print step that ran, also when a cancel came meanwhile: what was
    // printed must not print again, and what was not reached prints next time.
    const std::size_t printed = progress.Started(messages.ToPrintCount(), ShouldStop());
    HostLogText(tx.utility, 1, LoadHostString(qv::host::kStrProcessedLog));
    messages.MoveOn(&connection, printed);
    HostLogText(tx.utility, 2, LoadHostString(qv::host::kStrFinishedLog));
}

void CPullMailSchedule::HandleWin32Error(Transaction& tx, long code)
{
    if (code == 0 || code == ERROR_CANCELLED) {
        if (code != 0)
            MarkFailed("the check was cancelled");
        return; // a quiet end, or cancelled
    }
    if (code >= kFirstDialError && code <= kLastDialError) {
        MarkFailed("dialling failed: " + qv::host::AccountFailureText(code));
        m_pullFailed = 1; // shown by the console, no box
        return;
    }
    MarkFailed(code == kErrorDiskFull ? std::string("the disk is full") : qv::host::AccountFailureText(code));
    if (code == kErrorDiskFull) {
        if (!ShouldStop())
            MessageBoxTimeoutA(nullptr, LoadHostString(qv::host::kStrDiskFull).c_str(),
                               LoadHostString(qv::host::kStrErrorCaption).c_str(), MB_OK | MB_ICONWARNING,
                               m_manager->GetBoxTimeout());
        return;
    }
    std::string text = qv::SystemMessageText(static_cast<HRESULT>(code));
    if (text.empty())
        HostLog(tx.utility, 4, "An unknown type of error has occurred. The error code is %ld", code);
    else
        HostLogText(tx.utility, 4, text);
}
