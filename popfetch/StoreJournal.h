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

#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::files {

struct StoreLines {
    std::string store;  // "" : lines that name no store
    std::string lines;  // whole lines, each with its line break
    bool named = true;  // false: the lines before the first "@" line
};

// The lines of a journal's text by store: each store once (none without lines), in the order it
// first appears, with all of its lines; the lines before the first "@" line as one more.
std::vector<StoreLines> SplitByStore(std::string_view text);
// The "@" line that names store.
std::string StoreLine(std::string_view store);

// Makes the journal at path hold exactly these lines, each store's under its "@" line (lines not
// named under one that names none), through a synced work file (mode 0600 for a new journal);
// without lines it removes the journal.
// ERROR_SUCCESS or the file error.
[[nodiscard]] DWORD WriteByStore(const std::string& path, const std::vector<StoreLines>& stores);
// Appends text (whole lines) to the journal at path and syncs it, and its folder when the append
// made the journal. ERROR_SUCCESS or the file error.
[[nodiscard]] DWORD AppendLines(const std::string& path, std::string_view text);
// Names store as the store of the journal's lines before its first "@" line (none when store is
// ""). ERROR_SUCCESS (also without a journal or such lines) or the file error.
[[nodiscard]] DWORD NameUnnamedLines(const std::string& path, const std::string& store);

} // namespace qv::files
