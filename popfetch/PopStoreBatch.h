#pragma once
// PopStoreBatch: the messages a pull has received whole but not yet stored for good, and the
// step that stores them all at once.
//
// Each message arrives into a file of its own in "Incoming" under a temporary name (".part").
// Flush then makes the batch durable in this order:
//   1. every file's bytes reach the disk (fsync);
//   2. every file takes its final name (a tick count no other file has), and the folder is
//      synced;
//   3. the messages' unique IDs and file names are appended to the journal (UidJournal), synced;
//   4. one database transaction creates every Message row (type 1, state 1) and commits.
// A message counts as stored only once step 4 has committed, and only stored messages may be
// deleted on the server. A crash before that leaves files without rows (the start-up sweep of
// "Incoming" removes them) and journal lines without rows (which then count for nothing), and
// the messages stay on the server: nothing is lost and nothing is stored twice. A failed flush
// deletes the batch's files and stores nothing.
//
// One flush per batch instead of one sync, one commit and one state-file rewrite per message is
// what keeps a pull's cost per message flat.

#include "popfetch/MessageIdentity.h"
#include "popfetch/UidSet.h"

#include "platform/wintypes.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class CDBConnection;
class CNamedLogFile;
class UidJournal;

class PopStoreBatch {
public:
    // A message received whole into the file at path (a temporary name in the folder).
    struct Pending {
        UidSet::Value number = 0;
        std::string id; // its unique ID; "" when the server gives none (number mode)
        std::string path;
        std::size_t bytes = 0;
        qv::msg::MessageIdentity identity; // what identifies it (recorded with its ID)
    };

    // folder: "Incoming", where the files are and keep their final names.
    explicit PopStoreBatch(std::string folder);
    // Deletes the files of messages that were never flushed.
    ~PopStoreBatch();
    PopStoreBatch(const PopStoreBatch&) = delete;
    PopStoreBatch& operator=(const PopStoreBatch&) = delete;

    void Add(Pending message);
    std::size_t Count() const { return m_pending.size(); }
    std::size_t Bytes() const { return m_bytes; }
    bool Empty() const { return m_pending.empty(); }
    // How long the first pending message has waited (0 for an empty batch).
    std::chrono::milliseconds Age() const;

    // Stores every pending message as described above, for userId, with its ID and identity
    // under the account (server, user) and the store that db reached (StoreIdentity) in journal. *stored: the messages stored, in order, each
    // with its file's final path.
    // ERROR_SUCCESS, or the error of the step that failed (the file error, ERROR_CANTWRITE for
    // the rows); then nothing of the batch is stored and its files are gone. Either way the
    // batch is empty afterwards.
    [[nodiscard]] DWORD Flush(CDBConnection& db, UidJournal& journal, const std::string& store,
                              const std::string& server, const std::string& user, long userId, CNamedLogFile& log,
                              std::vector<Pending>* stored);

    // Deletes the pending messages' files.
    void Discard();

private:
    DWORD Fail(DWORD error, const std::vector<std::string>& finalPaths);

    std::string m_folder;
    std::vector<Pending> m_pending;
    std::size_t m_bytes = 0;
    std::chrono::steady_clock::time_point m_firstAdded{};
};
