#pragma once
// UidJournal: the unique IDs of the messages a pull has stored since "UidList.dat" was last
// written, in the file "UidList.jnl" beside it.
//
// A pull stores its messages in batches. Before a batch's Message rows are committed, the
// batch's IDs are appended here together with the names of the message files ("p" lines under
// the account's "*" line, under the "@" line of the mail store the rows go to), and the file is
// synced; "UidList.dat" itself is rewritten only once, when the pull ends, and the pull's lines
// are then removed. So a pull costs one append per batch instead of a rewrite of the state file
// per message.
//
// After a crash the journal is still there. Its IDs count as stored only when their message
// file has a Message row (the crash may have come between the append and the commit), and only
// the store that the rows went to can tell: Resolve keeps exactly those IDs of the lines of the
// store at hand, adds them to the accounts' sections of "UidList.dat" and removes those lines.
// The lines of another store stay until a start on that store (StoreJournal.h). The relay
// resolves the journal at start-up, before any mail transaction; a pull also resolves the lines
// of its store that it finds before it begins.
//
// The form, CR LF lines:
//   "@" store                the mail store (StoreIdentity) of the lines that follow
//   "*" server " " user      the account of the lines that follow
//   "p " file-name " " ID     a stored message: its file's name in "Incoming" and its unique ID
//   "i " file-name " " identity   what identifies that message (MessageIdentity::ToText); older
//                             installations pass over these lines, and over the "@" lines

#include "platform/wintypes.h"
#include "popfetch/MessageIdentity.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class UidJournal {
public:
    // A stored message: its file's name, its unique ID and what identifies it (all 0: not known).
    struct Entry {
        std::string fileName;
        std::string id;
        qv::msg::MessageIdentity identity = {};
    };
    // Whether a message file of that name in "Incoming" has a Message row.
    using RowCheck = std::function<bool(std::string_view fileName)>;

    // The journal in the installation's "Messages" folder.
    UidJournal();
    // The journal "UidList.jnl" in messagesFolder.
    explicit UidJournal(const std::string& messagesFolder);

    // What Resolve did: how many IDs it added to "UidList.dat", and how many of stored messages
    // it kept for each other store ("" : lines that name none).
    struct Resolution {
        struct Kept {
            std::string store;
            std::size_t ids = 0;
        };
        std::size_t added = 0;
        std::vector<Kept> kept;
    };

    // Appends the entries of one account, stored in store, and syncs the file (and the folder,
    // when the append made the file). ERROR_SUCCESS or the file error.
    [[nodiscard]] DWORD Append(const std::string& store, std::string_view server, std::string_view user,
                               const std::vector<Entry>& entries);
    // Removes the lines of store (their IDs are in "UidList.dat" now), and the journal when no
    // other store's lines are left. ERROR_SUCCESS or the file error.
    [[nodiscard]] DWORD Remove(const std::string& store);
    // Whether a journal exists / holds lines of store.
    bool Exists() const;
    bool Holds(const std::string& store) const;

    // Adds the IDs of store's lines whose files have rows of store, with their identities, to
    // their accounts' sections of "UidList.dat", then removes those lines; the lines of other
    // stores stay (all of them when store is ""). ERROR_SUCCESS (also without a journal) or the
    // file error; the journal then stays.
    [[nodiscard]] DWORD Resolve(const std::string& store, const RowCheck& hasRow, Resolution* resolution);

    const std::string& Path() const { return m_path; }

    static constexpr const char* kFileName = "UidList.jnl";

private:
    std::string m_folder;
    std::string m_path;
};
