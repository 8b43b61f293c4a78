#pragma once
// What a parse that never ended (the relay killed, the machine stopped) can leave behind on the
// parser's side, and its removal:
// - rows of a message that is still new (state 1): since a message's rows are written in one
//   transaction this only comes from a parse that ran without one (an earlier version of the
//   relay); they are removed before the message is parsed again, so that it is stored once;
// - files in the Body folder that no row names: parts decoded straight into their body files,
//   and body files written before the rows that name them were committed; removed at start-up
//   when a run on this mail store provably left them (SweepRecord, with the record
//   "BodyFiles.dat" in "Messages"): a file no row of this store names may also be a part of mail
//   waiting in another mail store that the data source named before, and such a file stays;
// - the temporary folders "quorvex-parser-..." that earlier versions of the parser kept under
//   the temporary folder (TMPDIR, TMP, TEMP or /tmp); removed at start-up when they are empty
//   and have not been used for an hour.
// Files of the Incoming folder are never touched here.

class CDBConnection;

namespace qv::mime {

// Before message msgID (state 1) is parsed: removes the header rows that an interrupted parse
// stored for it (with their addresses, parts and parameters) and the body and fragment files
// they name. True when nothing was left or all of it is removed; false when the database could
// not be read or changed (the message then waits).
bool RemoveInterruptedParse(CDBConnection* connection, long msgID);

// At start-up, before any transaction runs: removes the files of the Body folder whose names
// begin with "~DB", that no EMailContent or EMailHeader row names and that a run on this store
// left, and the stale temporary folders of earlier parsers, logging each; warns of the other
// files no row names. Removes no file when the rows cannot be read.
void SweepAfterCrash(CDBConnection* connection);

} // namespace qv::mime
