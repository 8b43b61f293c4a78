#pragma once
// The steps of CombinePartialMessages (CombinePartialMessages.h).

#include <string>
#include <vector>

class CDBConnection;

namespace qv::mime {

// One stored fragment: its header row and its message.
struct FragmentRow {
    long msgID = 0;
    long headerID = 0;
    long number = 0;
    long total = 0;
    long state = 0;            // of its message
    std::string fragmentFile;  // the fragment file ("" when none was made)
    std::string messageFile;   // the fetched message file
};

// The ids of the sets whose first fragment's message is in state 2, each once. False when the
// statement failed.
bool ReadNewSetIds(CDBConnection* connection, std::vector<std::string>* ids);
// The fragments of a set, in number order. False when the statement failed.
bool ReadFragments(CDBConnection* connection, const std::string& id, std::vector<FragmentRow>* rows);

// The fragments numbered 1 to the first fragment's total, one each, in number order; empty
// when one is missing.
std::vector<const FragmentRow*> CompleteSet(const std::vector<FragmentRow>& rows);

// Appends the fragment files in order to a new message file in the Incoming folder; its path,
// or "" when a file could not be read or written (nothing is left behind).
std::string JoinFragmentFiles(const std::vector<const FragmentRow*>& fragments);

// In one transaction: the joined message's Message row, the fragments just parsed to state 4,
// the set's header and address rows deleted. False (nothing changed) when any step failed.
bool RecordJoinedSet(CDBConnection* connection, const std::string& id, const std::vector<FragmentRow>& rows,
                     const std::string& joinedPath);

// Holds the fragments just parsed back for the next transaction, or gives the set up when it
// has been held too long. False when a change of the database failed.
bool HoldOrGiveUp(CDBConnection* connection, const std::vector<FragmentRow>& rows, long now);

} // namespace qv::mime
