#pragma once
// The start-up sweep of a message folder ("Incoming", "Body") and its record: files that no row
// names go only when a run on the store at hand provably left them.
//
// A run that ends abruptly leaves files that no row names (a message file whose row was never
// committed, the part files of a parse that did not end). But the data source "Quorvex" may be
// pointed at another database and back again, and then the folders also hold the files of mail
// waiting in the other store, which no row of this one names either. So a file that no row of
// the store names goes only when one of these shows that a run on this store left it:
//   - the relay last started on this store, and the file was not in the folder then: that run
//     wrote it (every file a run writes comes after its start, the journal's files included);
//   - this store's rows named the file when the relay last started on it, and no other store's
//     did: its row has gone since;
//   - the folder's rules call it unfinished (a message still arriving): no store holds it.
// Every other file stays, and the caller warns of it. After the sweep the record notes this
// start: the store, the files of the folder and which of them its rows name.
//
// A store is known by the ID it holds (StoreIdentity). A copy of a store holds the same ID; each
// start counts itself in the store, and the record notes the count each store's last start saw:
// a store whose count is not past its record is an older copy (a backup put back), whose files
// are not those the record names, and nothing of the record proves anything about it.
//
// The record is a text file of CR LF lines beside the folder (in "Messages"):
//   "*" store         a store (StoreIdentity); the first one is the store the relay started on last
//   "#" count         that store's count of starts at its last start (none: not counted)
//   "+" file-name     a file of the folder that this store's rows named at its last start
//   "-" file-name     (first store only) a file in the folder at that start that its rows did not name
// An installation from before the record has none, and nothing is proven by it then. A record
// that cannot be written is removed, and so is the record of a start whose sweep could not read
// the rows or list the folder, so that no later sweep trusts an older start. Relays from before
// counts pass over the "#" lines.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The records of the sweeps of "Incoming" and "Body", in "Messages".
inline constexpr const char* kIncomingRecordFile = "IncomingFiles.dat";
inline constexpr const char* kBodyRecordFile = "BodyFiles.dat";

class SweepRecord {
public:
    explicit SweepRecord(std::string path);

    // Reads the record. A missing record is an empty one; false when it cannot be read (then it
    // proves nothing).
    [[nodiscard]] bool Load();
    // The store the relay started on last, as the record read says ("" without a record).
    std::string LastStore() const;
    // The count of starts the record noted for store (the highest, when it names it more than
    // once); 0 when it notes none.
    long long Starts(const std::string& store) const;
    // Whether store, at its count of starts (0: not counted), is an older copy of the store of
    // that ID that the record knows: its count is not past the noted one.
    bool Behind(const std::string& store, long long starts) const;
    // Whether a run on store provably left the file of that name (which no row of store names).
    bool LeftBy(const std::string& store, const std::string& name) const;
    // Records the start on store, at its count of starts: present holds the folder's files,
    // named those of them that the store's rows name. What other stores' rows named is kept
    // while the files are there, and the counts noted for other stores are kept. An unknown
    // store ("") removes the record. "" or the error.
    [[nodiscard]] std::string Save(const std::string& store, long long starts, const std::set<std::string>& present,
                                   const std::set<std::string>& named);
    // Makes what the record notes under any of forms (the identities earlier relays gave a
    // store) the record of store, and writes it when that changed anything. "" or the error.
    [[nodiscard]] std::string Adopt(const std::vector<std::string>& forms, const std::string& store);
    // Removes the record, for a start whose sweep could not read the rows: the files its run
    // writes must not pass for those of an earlier start's store. "" or the error.
    [[nodiscard]] std::string Forget();

private:
    struct Start {
        std::string store;
        long long starts = 0;
        std::unordered_set<std::string> named;
        std::unordered_set<std::string> unnamed;
    };

    [[nodiscard]] std::string Write(const std::string& text);

    std::string m_path;
    std::vector<Start> m_starts; // the last start first
};

struct FolderSweepRules {
    // Whether a file of that name may be one of the store's at all; other files are never
    // touched nor recorded.
    std::function<bool(std::string_view name)> owned;
    // Whether a file of that name is unfinished, a file no store names (none when empty).
    std::function<bool(std::string_view name)> unfinished;
};

struct FolderSweep {
    std::vector<std::string> removed; // names of the files removed
    std::vector<std::string> kept;    // names of the files that no row names, kept
    std::string listError;            // why the folder could not be listed ("" : it was); nothing was removed
    std::string recordError;          // "" when the record of this start was written (or, after a
                                      // failed listing, the record removed)
};

// Sweeps folder as described above for store at its count of starts (0: not counted), whose rows
// name the files in named, with the record at recordPath. Sub-folders and links are left alone.
// A folder that is not there holds no files; one that cannot be listed whole is not swept, and
// the record is removed. An older copy of a store (SweepRecord::Behind) is swept as a store that
// cannot be told: only unfinished files go, and the record is removed.
FolderSweep SweepFolder(const std::string& folder, const std::string& recordPath, const std::string& store,
                        long long starts, const std::set<std::string>& named, const FolderSweepRules& rules);
