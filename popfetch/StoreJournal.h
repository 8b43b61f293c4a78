#pragma once
// The journals kept beside the mail store ("UidList.jnl" of the fetcher, "PopDeleted.jnl" of the
// local POP3 server) hold lines that mean something only in the mail store they were written for:
// a row's ID, a file that a row names. The data source may name another store at the next start,
// so every write of lines begins with a line that names their store:
//
//   "@" store    the store (StoreIdentity) of the lines that follow, up to the next "@" line
//
// A journal applies only the lines of the store the relay now uses and keeps the others, for a
// start on their store; lines under an "@" line that names none (a store that could not be told)
// no store applies. Lines before the first "@" line come from a relay that named no store: at
// start-up, before the start is recorded, they are named after the store the relay started on
// last (NameUnnamedLines), which is where the run that wrote them began, or put under an "@" line
// that names none when nothing shows that store. A relay that does not know "@" lines passes
// over them.
//
// A last line without its line break was cut short by a crash: it counts for nothing, and it is
// cut off before more lines are appended (AppendLines), so that it spoils none of them.
//
// The lines of other stores may be many (a store that never comes back keeps its lines until
// they are let go by hand): reading a journal holds only the lines of the store asked for, and
// counts the others without keeping them, so that a start costs memory in proportion to its
// store's lines; a journal is rewritten only when the lines of that store change.

#include "platform/wintypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::files {

// The lines of one store that a read kept aside: how many there are.
struct OtherLines {
    std::string store;     // "" : lines that name no store
    bool named = true;     // false: the lines before the first "@" line
    std::size_t lines = 0; // the lines the read counted
};
// Which lines of other stores a read counts (all when empty); line without its line break.
using LineFilter = std::function<bool(std::string_view line)>;

// The "@" line that names store.
std::string StoreLine(std::string_view store);

// Reads the journal at path piece by piece: the whole lines of store (those under "@" lines
// that name it, each with its line break, without the "@" lines) into *own, and for each other
// store (in the order it first appears) how many of its lines counted accepts into *others;
// stores none of whose lines count are left out. ERROR_SUCCESS (a missing journal holds no
// lines) or the file error.
[[nodiscard]] DWORD ReadLinesOf(const std::string& path, const std::string& store, std::string* own,
                                std::vector<OtherLines>* others, const LineFilter& counted = {});
// Whether the journal at path holds a line of store (false also when it cannot be read).
bool HoldsLinesOf(const std::string& path, const std::string& store);

// Makes the journal at path hold exactly lines (whole lines) for store, after the lines of the
// other stores, which stay as they were; without lines for store it removes store's lines, and
// the journal when nothing is left. Written through a synced work file (mode 0600 for a new
// journal), and only when it changes. ERROR_SUCCESS or the file error.
[[nodiscard]] DWORD ReplaceLinesOf(const std::string& path, const std::string& store, std::string_view lines);
// Appends text (whole lines) to the journal at path and syncs it, and its folder when the append
// made the journal. ERROR_SUCCESS or the file error.
[[nodiscard]] DWORD AppendLines(const std::string& path, std::string_view text);
// Names store as the store of the journal's lines before its first "@" line (none when store is
// ""). ERROR_SUCCESS (also without a journal or such lines) or the file error.
[[nodiscard]] DWORD NameUnnamedLines(const std::string& path, const std::string& store);
// Makes the lines of the journal under any of forms (the identities earlier relays gave a
// store) the lines of store. ERROR_SUCCESS (also when there are none, or store is "") or the
// file error.
[[nodiscard]] DWORD AdoptLines(const std::string& path, const std::vector<std::string>& forms, const std::string& store);

} // namespace qv::files
