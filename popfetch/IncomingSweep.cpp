#include "popfetch/IncomingSweep.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/StoreIdentity.h"
#include "mailstore/SweepRecord.h"
#include "popfetch/StoreJournal.h"
#include "popfetch/TextFile.h"

namespace qv::pop {

bool ReadRowFileNames(CDBConnection& db, std::set<std::string>* names)
{
    names->clear();
    CDBStatement query(&db);
    if (!query.Execute("SELECT data FROM Message"))
        return false;
    std::string path;
    while (query.Fetch()) {
        if (!query.GetText(1, &path))
            return false;
        names->insert(qv::files::NameOf(path));
    }
    // A read error half-way looks like the end of the rows to the loop: a file whose row was not
    // read must not count as one without a row.
    return query.AtEnd();
}

IncomingSweep SweepIncoming(CDBConnection& db, const std::string& incomingFolder, const std::string& messagesFolder)
{
    IncomingSweep sweep;
    const std::string record = messagesFolder + "/" + kIncomingRecord;
    // Before this start is recorded: the store of the last one, where the run began that wrote
    // the journal's lines that name no store.
    SweepRecord earlier(record);
    if (earlier.Load())
        sweep.earlierStore = earlier.LastStore();
    UidJournal journal(messagesFolder);
    sweep.journalError = qv::files::NameUnnamedLines(journal.Path(), sweep.earlierStore);
    // This start counted in the store, which may get its ID now (and take its earlier lines).
    sweep.start = StartOnStore(db, messagesFolder);
    const std::string& store = sweep.start.store;
    if (sweep.journalError == ERROR_SUCCESS)
        sweep.journalError = qv::files::AdoptLines(journal.Path(), sweep.start.adopted, store);
    std::set<std::string> names;
    if (!ReadRowFileNames(db, &names)) {
        sweep.recordError = SweepRecord(record).Forget();
        return sweep;
    }
    sweep.rowsRead = true;
    if (sweep.journalError == ERROR_SUCCESS)
        sweep.journalError = journal.Resolve(
            store, [&names](std::string_view name) { return names.count(std::string(name)) != 0; }, &sweep.journal);
    // The fetcher's temporary names (PopSessionFetch): a message still arriving.
    const FolderSweepRules rules{{}, [](std::string_view name) { return name.ends_with(".part"); }};
    FolderSweep folder = SweepFolder(incomingFolder, record, store, sweep.start.starts, names, rules);
    sweep.removed = std::move(folder.removed);
    sweep.kept = std::move(folder.kept);
    sweep.listError = std::move(folder.listError);
    sweep.recordError = std::move(folder.recordError);
    return sweep;
}

} // namespace qv::pop
