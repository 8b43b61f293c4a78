// The account walk of the mail transaction: each enabled account is pulled through a fetch
// plug-in created for it, and its failure count is kept.

#include "host/CPullMailSchedule.h"
#include "host/PullTransaction_private.h"

#include "host/AccountFailure.h"
#include "host/CComponentManager.h"
#include "mailstore/CServerEnumerator.h"
#include "host/CUtility.h"
#include "host/HostLog.h"
#include "host/HostStrings.h"
#include "host/LastCheck.h"
#include "interfaces/IPullEngine.h"
#include "platform/com/Com.h"

#include <algorithm>
#include <string>

using qv::host::HostLog;
using qv::host::HostLogText;
using qv::host::LoadHostString;

namespace {

// COM for the calling thread while the walk runs.
class ComScope {
public:
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
};

// The plug-in of one account: the running fetch plug-in while it lives, shut down and released
// as it goes (also when the pull throws).
class RunningPluginScope {
public:
    RunningPluginScope(CComponentManager* manager, IPullEngine* plugin) : m_manager(manager), m_plugin(plugin)
    {
        m_manager->SetRunningPlugin(m_plugin);
    }
    ~RunningPluginScope() { Close(); }
    RunningPluginScope(const RunningPluginScope&) = delete;
    RunningPluginScope& operator=(const RunningPluginScope&) = delete;

    void Close()
    {
        if (!m_plugin)
            return;
        m_manager->SetRunningPlugin(nullptr); // no cancel reaches it from here on
        m_manager->CloseComponent(&m_plugin);
        m_plugin = nullptr;
    }

private:
    CComponentManager* m_manager;
    IPullEngine* m_plugin;
};

// A failure whose number part is 0 still counts as a failure.
constexpr long kUnknownFailure = 0x4005;

} // namespace

void CPullMailSchedule::PullAllAccounts(Transaction& tx)
{
    CServerEnumerator walker;
    ComScope com;
    while (!ShouldStop() && walker.Next(true))
        PullOneAccount(tx, walker);
    tx.allPulled = !ShouldStop();
}

namespace {

// How the log and qvctl name an account: account "alice" on pop.example.com.
std::string AccountName(const char* account, const char* server)
{
    return std::string("account \"") + (account ? account : "") + "\" on " + (server ? server : "");
}

// Why an account failed, from the status its last failed pull left in its record.
const char* FailureReason(int status)
{
    switch (status) {
    case 2:
        return "the mail server could not be found or reached";
    case 3:
        return "the mail server refused the log-on";
    case 4:
        return "a network error";
    default:
        return "an error";
    }
}

} // namespace

// An account that the relay switched off after its failures is no longer pulled: its mail waits
// on the server until the user switches it on again. Every check says so, and the tray shows the
// pull as failed for as long as it lasts, so that it cannot go unnoticed.
void CPullMailSchedule::ReportSwitchedOffAccounts(Transaction& tx)
{
    CServerEnumerator walker;
    while (walker.Next(false)) {
        const CAccountRecord* record = walker.GetAccountRecord();
        if (!record || walker.IsEnabled() || !record->IsFailed())
            continue;
        // The account first: a log line keeps 170 characters, and long names must not push it out.
        HostLog(tx.utility, 4,
                "Switched off: account \"%s\" on %s, after %d failed checks in a row (%s). Its mail stays on the "
                "server.",
                record->GetName(), walker.GetServerName(), static_cast<int>(record->GetFailureCount()),
                FailureReason(record->GetFailureStatus()));
        HostLogText(tx.utility, 4,
                    "To switch it on: run the Connection Test of \"Configure Quorvex\", tick it on the E-mail Accounts tab, "
                    "or import it again with pop3-account.sh.");
        m_pullFailed = 1;
        MarkFailed(AccountName(record->GetName(), walker.GetServerName()) + " is switched off after " +
                   std::to_string(record->GetFailureCount()) + " failed checks in a row (" +
                   FailureReason(record->GetFailureStatus()) + ")");
    }
}

void CPullMailSchedule::PullOneAccount(Transaction& tx, CServerEnumerator& walker)
{
    const CAccountRecord* account = walker.GetAccountRecord();
    const std::string name = AccountName(account ? account->GetName() : "", walker.GetServerName());
    GUID clsid{};
    GUID iid{};
    IPullEngine* plugin = nullptr;
    if (!walker.GetClassID(&clsid) || !walker.GetInterfaceID(&iid) || !m_manager->LoadComponent(clsid, iid, &plugin)) {
        if (plugin)
            m_manager->CloseComponent(&plugin); // created, but its Startup failed
        const std::string why = "its mail service could not be started";
        HostLogText(tx.utility, 4, "The check of " + name + " failed: " + why + ".");
        MarkFailed(name + ": " + why);
        return;
    }
    RunningPluginScope scope(m_manager, plugin);
    HostLogText(tx.utility, 1, "Pull Engine Loaded");
    qv::host::WriteLastCheck();

    int accountNewMail = 0;
    unsigned megabytesShort = 0;
    long newBefore = 0;
    const bool counted = CountNew(&newBefore);
    const long result = PullAccount(walker.GetServerName(), walker.GetAccountRecord(), &accountNewMail, &megabytesShort);
    if (accountNewMail)
        tx.newMail = 1;
    tx.lastResult = result;
    if (result != 0 && !ShouldStop()) {
        // One Error for each failed check of an account, whatever its plug-in logged: which
        // account, which server, and why.
        const std::string why = qv::host::AccountFailureText(result);
        HostLogText(tx.utility, 4, "The check of " + name + " failed: " + why + ".");
        MarkFailed(name + ": " + why);
    }
    if (megabytesShort != 0) {
        // Not a failure of the account: its other mail was fetched. The plug-in's log says which
        // message stays on the server; the check did not get all mail.
        tx.megabytesShort = std::max(tx.megabytesShort, megabytesShort);
        MarkFailed(name + ": mail stays on the server until at least " + std::to_string(megabytesShort) +
                   " MB more disk space is free");
    }
    // How many messages the check stored, named by the account: also after a failure that came
    // once some were stored.
    long newAfter = 0;
    if (counted && CountNew(&newAfter) && (result == 0 || newAfter > newBefore))
        HostLog(tx.utility, 2, "Stored %ld new message(s) from %s.", std::max(newAfter - newBefore, 0L), name.c_str());
    // The password was kept from a server that may not be the account's: the user must hear of
    // it now, not after four checks.
    if (result == static_cast<long>(kErrorSecureLogOnWithdrawn))
        m_pullFailed = 1;
    scope.Close();
    if (ShouldStop())
        return;
    if (RecordPullResult(walker, result)) {
        tx.accountDisabled = true;
        const CAccountRecord* record = walker.GetAccountRecord();
        std::string account = "\"";
        account.append(record->GetName()).append("\" on ").append(walker.GetServerName()).append(": ");
        account.append(std::to_string(record->GetFailureCount())).append(" failed checks in a row (");
        account.append(FailureReason(record->GetFailureStatus())).append(")");
        tx.switchedOff.push_back(std::move(account));
    }
}

bool CPullMailSchedule::RecordPullResult(CServerEnumerator& walker, long result)
{
    CAccountRecord* record = walker.GetAccountRecord();
    if (!record)
        return false;
    if (result == 0) {
        // A successful pull ends a run of failures: only consecutive failures disable an account.
        if (record->GetFailureCount() != 0 || record->GetFailureStatus() != 0) {
            record->UpdateFailure(0);
            (void)walker.SaveAccountRecord();
        }
        return false;
    }
    (void)walker.SaveAccountRecord(); // the failure count persists
    if (!record->IsFailed())
        return false;
    walker.SetEnabled(0);
    (void)walker.SaveAccountRecord();
    m_pullFailed = 1;
    return true;
}

long CPullMailSchedule::PullAccount(const char* server, CAccountRecord* record, int* newMail, unsigned* megabytesShort)
{
    if (ShouldStop())
        return ERROR_CANCELLED;
    Checkpoint();
    IPullEngine* plugin = m_manager->GetRunningPlugin();
    if (!plugin || !record)
        return ERROR_CANCELLED;
    HRESULT r = E_FAIL;
    try {
        r = plugin->GetMessages(server, record->GetName(), record->GetPassword(), newMail, m_userID);
    } catch (...) {
        // A plug-in that throws (out of memory, say) fails its own account; the other accounts
        // and the rest of the transaction go on.
        HostLogText(m_manager->GetUtility(), 3,
                    std::string("The pull of the account on ") + (server ? server : "") + " ended with an exception.");
    }
    if (ShouldStop())
        return ERROR_CANCELLED;
    if (r >= 0) {
        if (megabytesShort)
            *megabytesShort = PullMegabytesShort(r);
        return 0;
    }
    const long code = HRESULT_CODE(r) != 0 ? HRESULT_CODE(r) : kUnknownFailure;
    if (code != ERROR_DISK_FULL) {
        m_manager->SetStatus(LoadHostString(qv::host::kStrPullFailedStatus).c_str());
        // The plug-in's name means nothing to the user and reads as if the local POP3 server had
        // failed: the Error that follows names the account, its server and the cause.
        HostLogText(m_manager->GetUtility(), 1, LoadHostString(qv::host::kStrPullFailedLog));
    }
    int status = 0;
    if (SUCCEEDED(plugin->GetStatus(&status)))
        record->UpdateFailure(status);
    return code;
}
