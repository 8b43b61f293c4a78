#pragma once
// UidJournal: the unique IDs of the messages a pull has stored since "UidList.dat" was last
// written, in the file "UidList.jnl" beside it.
//
// A pull stores its messages in batches. Before a batch's Message rows are committed, the
// batch's IDs are appended here together with the names of the message files ("p" lines under
// the account's "*" line), and the file is synced; "UidList.dat" itself is rewritten only once,
// when the pull ends, and the journal is then removed. So a pull costs one append per batch
// instead of a rewrite of the state file per message.
//
// After a crash the journal is still there. Its IDs count as stored only when their message
// file has a Message row (the crash may have come between the append and the commit): Resolve
// keeps exactly those, adds them to the accounts' sections of "UidList.dat" and removes the
// journal. The relay resolves it at start-up, before any mail transaction; a pull also resolves
// a journal that it finds before it begins.
//
// The form, CR LF lines:
//   "*" server " " user      the account of the lines that follow
//   "p " file-name " " ID     a stored message: its file's name in "Incoming" and its unique ID
//   "i " file-name " " identity   what identifies that message (MessageIdentity::ToText); older
//                             installations pass over these lines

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

    // Appends the entries of one account and syncs the file (and the folder, when the append
    // made the file). ERROR_SUCCESS or the file error.
    [[nodiscard]] DWORD Append(std::string_view server, std::string_view user, const std::vector<Entry>& entries);
    // Removes the journal (its IDs are in "UidList.dat" now). ERROR_SUCCESS or the file error.
    [[nodiscard]] DWORD Remove();
    // Whether a journal exists.
    bool Exists() const;

    // Adds the IDs of the journal whose files have rows, with their identities, to their
    // accounts' sections of "UidList.dat", then removes the journal. *kept: how many IDs were added (when given).
    // ERROR_SUCCESS (also without a journal) or the file error; the journal then stays.
    [[nodiscard]] DWORD Resolve(const RowCheck& hasRow, std::size_t* kept = nullptr);

    const std::string& Path() const { return m_path; }

    static constexpr const char* kFileName = "UidList.jnl";

private:
    std::string m_folder;
    std::string m_path;
};
