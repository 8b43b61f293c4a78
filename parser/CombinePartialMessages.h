#pragma once
// Reassembly of message/partial sets (RFC 2046). While a fragment is parsed, its body is saved
// to a fragment file (CPartialContent) and its EMailHeader row carries the set's id, the
// fragment's number and the total. After the pass over fetched messages, every set whose first
// fragment was just parsed (its message in state 2) is looked at once:
//
// - Complete (fragments 1 to total all stored, each file readable): the fragment files are
//   joined, in number order, into a new message file in the Incoming folder, which gets a
//   Message row of type 2 in state 1 (parsed in the pass over reassembled messages). Only once
//   that row is stored do the fragments move on: those just parsed go to state 4 (they reach
//   the user's mail program as they came), the set's header and address rows are deleted, and
//   so are the fragment files. A set that cannot be joined now counts as incomplete.
// - Incomplete: the fragments just parsed are held back for the next transaction: their rows
//   and fragment files are deleted and they return to state 1, to be parsed again. A set held
//   for more than 24 hours (since its oldest held fragment's file was fetched) is given up:
//   its fragments stay parsed and go on as they are.
//
// Fragments that went on earlier (a set whose first fragment came later) keep their state and
// their rows, so that the set can still be joined when the rest arrives.
//
// The set's id comes from the message and only ever reaches the database as a bound value.

class CDBConnection;

namespace qv::mime {

// How long an incomplete set is held back.
inline constexpr long kPartialHoldSeconds = 24L * 60 * 60;

} // namespace qv::mime

// 1 when every set was handled; 0 when a change of the database failed for one (that set is
// tried again in the next transaction; the other sets are still handled).
int CombinePartialMessages(CDBConnection* connection);
