#pragma once
// What a crash can leave in the "Incoming" folder of the messages, and the clean-up of it.
//
// A message file is written under a temporary name and takes its final name just before its
// Message row is committed (PopStoreBatch); the other writers of "Incoming" write the file just
// before its row too. A run that ends abruptly can therefore leave files that no row names:
// temporary names, and final names whose rows were never committed. None of them is a stored
// message: the message is still on its mail server (nothing is deleted there before its row
// exists) or will be made again (a reassembled message). But a file that no row names may also
// be mail waiting in another mail store that the data source named before, so the relay removes
// at start-up, before any mail transaction runs, only what a run on the store at hand provably
// left (SweepRecord, with the record "IncomingFiles.dat" in "Messages"), and messages still
// arriving (".part"), which no store holds; the rest stays. It resolves the fetcher's journal of
// unique IDs (UidJournal) against the rows at the same moment, the lines of this store only.

#include "mailstore/StoreIdentity.h"
#include "mailstore/SweepRecord.h"
#include "popfetch/UidJournal.h"

#include "platform/wintypes.h"

#include <set>
#include <string>
#include <vector>

class CDBConnection;

namespace qv::pop {

// The file names (the part after the last "/") of every Message row's path. False (logged by
// the database layer) when the rows cannot all be read, also when a read fails after some rows.
[[nodiscard]] bool ReadRowFileNames(CDBConnection& db, std::set<std::string>* names);

// The record of the sweeps of "Incoming", in "Messages" (SweepRecord).
inline constexpr const char* kIncomingRecord = kIncomingRecordFile;

struct IncomingSweep {
    bool rowsRead = false;            // false: nothing was removed (the rows could not be read)
    std::vector<std::string> removed; // names of the files removed from "Incoming"
    std::vector<std::string> kept;    // names of the files no row names that stay
    std::string listError;            // why "Incoming" could not be listed (then nothing was removed); ""
    std::string recordError;          // why the record of this start could not be written; ""
    // The store the relay started on last, as the record showed before this start ("" : not
    // known). The journals' lines that named no store are named after it (StoreJournal.h).
    std::string earlierStore;
    StoreStart start;                 // the store of this start, counted (StartOnStore)
    UidJournal::Resolution journal;   // what resolving the journal did
    DWORD journalError = ERROR_SUCCESS;
};

// Counts this start in the store (StartOnStore: a store made before IDs gets its ID, an older
// copy of a store an ID of its own), removes the files of incomingFolder that no Message row
// names and that a run on this store left, and resolves this store's lines of the journal of
// messagesFolder, after naming its lines that name no store after earlierStore and taking the
// lines of the store's earlier identities as its own. Sub-folders are left alone. When the rows
// cannot be read, nothing is removed and the record is (SweepRecord::Forget).
IncomingSweep SweepIncoming(CDBConnection& db, const std::string& incomingFolder, const std::string& messagesFolder);

} // namespace qv::pop
