#pragma once
// DeletedJournal: the messages that a QUIT deleted and that are not yet retired, in the file
// "PopDeleted.jnl" of the installation's "Messages" folder.
//
// The maildrop cache retires the messages deleted at QUIT only once nobody has used it for 30
// seconds; until then they are on its deleted list, in memory. So that a crash in that time
// does not offer them again, the list is also kept here: a QUIT's messages are appended and
// the file is synced before QUIT is answered, and the file is rewritten (or removed) when
// messages leave the list. At the next start the cache retires what the file still holds for
// the mail store it uses; the messages of another store wait for a start on that store, since
// their row IDs name other messages here (StoreJournal.h).
//
// The form, CR LF lines: "@" and the mail store (StoreIdentity) of the lines that follow; the
// message's row ID, a blank, its user ID. A line that a crash cut short (no line break, no
// number) counts for nothing: its QUIT was not answered yet. Lines before the first "@" line come
// from a relay that named no store.
//
// Not thread-safe by itself: the maildrop cache calls it under its lock.

#include "localpop/MaildropSource.h"
#include "platform/wintypes.h"
#include "popfetch/StoreJournal.h"

#include <span>
#include <string>
#include <vector>

namespace qv::popdepot {

class DeletedJournal {
public:
    static constexpr const char* kFileName = "PopDeleted.jnl";

    // The journal in the installation's "Messages" folder.
    DeletedJournal();
    // The journal in messagesFolder.
    explicit DeletedJournal(const std::string& messagesFolder);

    // Appends the messages (their row and user IDs) of store and syncs the file, and the folder
    // when the file is new. ERROR_SUCCESS or the file error.
    [[nodiscard]] DWORD Append(const std::string& store, std::span<const MaildropEntry> messages);
    // Makes the file hold exactly these messages for store, keeping the lines of other stores as
    // they are; nothing left: removes it. ERROR_SUCCESS or the file error (the file then stays as
    // it was).
    [[nodiscard]] DWORD Replace(const std::string& store, std::span<const MaildropEntry> messages);
    // The messages the file holds for store (row and user IDs only) into *messages, and how many
    // it holds for each other store into *others, without keeping those; a missing file holds
    // none. ERROR_SUCCESS or the file error.
    [[nodiscard]] DWORD Read(const std::string& store, std::vector<MaildropEntry>* messages,
                             std::vector<qv::files::OtherLines>* others) const;

    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

} // namespace qv::popdepot
