// Creating and starting the components and the schedules.

#include "host/CComponentManager.h"

#include "host/CDeleteMailSchedule.h"
#include "host/CPullMailSchedule.h"
#include "host/CUtility.h"
#include "host/ComResultBox.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CMessageFolders.h"
#include "mailstore/StoreIdentity.h"
#include "localpop/DeletedJournal.h"
#include "popfetch/IncomingSweep.h"
#include "popfetch/StoreJournal.h"

namespace {

// Both identifiers as FormatGuid writes them.
constexpr int kGuidTextSize = 50;

} // namespace

HRESULT CComponentManager::CreateComponent(REFCLSID clsid, REFIID iid, void** out, std::string* names)
{
    char clsidText[kGuidTextSize] = {};
    char iidText[kGuidTextSize] = {};
    if (m_utility) {
        m_utility->FormatGuid(clsid, clsidText, sizeof clsidText);
        m_utility->FormatGuid(iid, iidText, sizeof iidText);
    }
    *names = std::string("CLSID ") + clsidText + ", IID " + iidText;
    *out = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
    if (!qv::host::CheckResultTimed(hr, m_options.boxTimeoutMs) || !*out) {
        Log(4, "CoCreateInstance failed for CLSID %s, IID %s\n", clsidText, iidText);
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    return hr;
}

BOOL CComponentManager::StartComponent(IComponent* component, const std::string& names)
{
    long result = component->Startup(m_utility);
    if (result == ERROR_CANCELLED) {
        m_askBeforeClosing = FALSE; // the user cancelled: the host closes without asking
        return FALSE;
    }
    if (!qv::host::CheckResultTimed(static_cast<HRESULT>(result), m_options.boxTimeoutMs)) {
        Log(4, "Startup call failed for %s\n", names.c_str());
        return FALSE;
    }
    return TRUE;
}

void CComponentManager::CreateSchedules()
{
    m_pullSchedule = new CPullMailSchedule(this, m_options.clock);
    m_deleteSchedule = new CDeleteMailSchedule(m_utility, m_options.clock);
}

template <class Interface>
BOOL CComponentManager::LoadInto(std::atomic<Interface*>& slot, REFCLSID clsid, REFIID iid, const char* loaded)
{
    // In its slot before its Startup (and also when that fails: the shutdown releases it). The
    // console's Startup runs the set-up wizard, whose "Check mail" runs a transaction, which
    // reports to the console.
    const BOOL ok = CreateAndStart<Interface>(clsid, iid, slot);
    if (ok)
        Log(1, "%s", loaded);
    return ok;
}

// What a run on this store that ended abruptly left in "Incoming" (files without rows) goes before
// any mail transaction can run (IncomingSweep.h says what stays); the fetcher's journal of unique
// IDs is resolved against the rows at the same moment, and the lines of the journals that name no
// mail store are named after the store the relay started on last. The start is counted in the
// store first (StartOnStore), which gives a store from before IDs its ID (with the lines and
// records of its earlier identities) and an older copy of a store an ID of its own. Needs the
// database environment that the Database component started.
void CComponentManager::SweepIncoming()
{
    if (!CDBEnvironment::GetEnv())
        return;
    // Also without a connection: the sweep then forgets the record of earlier starts.
    CDBConnection connection;
    CMessageFolders folders;
    const qv::pop::IncomingSweep sweep =
        qv::pop::SweepIncoming(connection, folders.GetIncomingFolder(), folders.GetMessagesFolder());
    LogStoreStart(sweep.start);
    // The local POP3 server's journal, before the server starts.
    const std::string deleted = folders.GetMessagesFolder() + "/" + qv::popdepot::DeletedJournal::kFileName;
    DWORD rc = qv::files::NameUnnamedLines(deleted, sweep.earlierStore);
    if (rc == ERROR_SUCCESS)
        rc = qv::files::AdoptLines(deleted, sweep.start.adopted, sweep.start.store);
    if (rc != ERROR_SUCCESS)
        Log(3, "The journal of deleted messages (%s) cannot be rewritten: error %lu.\n", deleted.c_str(),
            static_cast<unsigned long>(rc));
    if (!sweep.rowsRead || !sweep.listError.empty()) {
        if (!sweep.rowsRead)
            Log(3, "The message rows cannot be read: Messages/Incoming is not cleaned up.\n");
        else
            Log(3, "Messages/Incoming is not cleaned up: %s.\n", sweep.listError.c_str());
        if (!sweep.recordError.empty())
            Log(3, "The record of the files in Messages/Incoming cannot be removed (%s).\n", sweep.recordError.c_str());
    }
    if (!sweep.rowsRead)
        return;
    // A crash leaves at most a batch of files; the first of them by name, the rest counted.
    constexpr std::size_t kNamed = 20;
    for (std::size_t i = 0; i < sweep.removed.size() && i < kNamed; ++i)
        Log(2, "Removed \"%s\" from Messages/Incoming: no message row names it (left by a run that ended abruptly).\n",
            sweep.removed[i].c_str());
    if (sweep.removed.size() > kNamed)
        Log(2, "Removed %zu more files from Messages/Incoming that no message row names.\n",
            sweep.removed.size() - kNamed);
    // Mail waiting in another mail store (the data source named another database before), mail
    // delivered there and not yet removed, or a file nothing shows this store's runs left: it
    // stays, said at every start in one Warning, and named file by file at the Verbose level.
    if (!sweep.kept.empty())
        Log(3, "Kept %zu files in Messages/Incoming that no message row of this mail store names (another store's "
               "mail?), such as \"%s\"; the Verbose log names each.\n",
            sweep.kept.size(), sweep.kept.front().c_str());
    for (const std::string& name : sweep.kept)
        Log(1, "Kept \"%s\" in Messages/Incoming: no message row of this mail store names it.\n", name.c_str());
    if (!sweep.recordError.empty() && sweep.listError.empty())
        Log(3, "The record of the files in Messages/Incoming cannot be written (%s): files that this run leaves "
               "behind are kept at the next start.\n",
            sweep.recordError.c_str());
    if (sweep.journalError != ERROR_SUCCESS)
        Log(4, "The journal of unique IDs (UidList.jnl) cannot be resolved: error %lu.\n",
            static_cast<unsigned long>(sweep.journalError));
    else if (sweep.journal.added != 0)
        Log(1, "%zu unique IDs of stored messages recorded from the journal (UidList.jnl).\n", sweep.journal.added);
    // The lines of other mail stores wait for a start on their store: said at every start, with
    // the way to let them go (the store's name last, where a long one may be cut).
    for (const UidJournal::Resolution::Kept& kept : sweep.journal.kept) {
        if (kept.store.empty())
            Log(3, "Kept %zu unique IDs in UidList.jnl that name no mail store: no start records them (to let them go: "
                   "README, \"Changing the mail store\").\n",
                kept.ids);
        else
            Log(3, "Kept %zu unique IDs in UidList.jnl until a start on their mail store (to let them go: README, "
                   "\"Changing the mail store\"): %s\n",
                kept.ids, kept.store.c_str());
    }
}

void CComponentManager::LogStoreStart(const StoreStart& start)
{
    if (!start.copyOf.empty())
        Log(3, "This mail store is an older copy of the store %s (a backup put back?): it is the store %s from now "
               "on, and what is kept for the other waits for it.\n",
            start.copyOf.c_str(), start.store.c_str());
    if (!start.adopted.empty())
        Log(2, "The mail store has the ID %s from now on; what earlier relays kept for it is its own.\n",
            start.store.c_str());
    if (start.problem.empty())
        return;
    Log(3, "%s\n", start.problem.c_str());
    if (start.store.empty())
        Log(3, "Without an ID of its own this mail store cannot be told from others: files a crash left stay, and so "
               "does what the journals hold for it.\n");
}

BOOL CComponentManager::LoadComponents()
{
    if (!LoadInto(m_database, CLSID_Database, IID_IDatabase, "Database Loaded\r\n"))
        return FALSE;
    SweepIncoming();
    if (!LoadInto(m_ruleEngine, CLSID_RuleEngine, IID_IRuleEngine, "Rule Engine Loaded\r\n") ||
        !LoadInto(m_messageDriver, CLSID_MessageDriver, IID_IMessageDriver, "Message Driver Loaded\r\n") ||
        !LoadInto(m_printWorker, CLSID_PrintWorker, IID_IPrintWorker, "PrintWorker Loaded\r\n") ||
        !LoadInto(m_popProxy, CLSID_PopProxy, IID_IPopProxy, "PopProxy Loaded\r\n"))
        return FALSE;
    // The schedules exist before the console starts: its set-up wizard edits the PullEmail
    // schedule and may check mail.
    CreateSchedules();
    if (!LoadInto(m_console, CLSID_SetupConsole, IID_Istartup, "SetupConsole Loaded\r\n"))
        return FALSE;
    Log(1, "All components loaded and initialized.\r\n");
    return TRUE;
}
