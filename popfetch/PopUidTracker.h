#pragma once
// PopUidTracker: the POP3 fetcher's tracker.
//
// Besides the IDs of UidTracker it has a number mode for a server that gives no unique IDs:
// then every message 1 to N is new in every pull.
//
// With IDs, a message whose ID is stored is never fetched again, whatever LeaveOnServer says:
// the stored set holds the IDs of the messages that were stored and may still be on the server.
// So turning LeaveOnServer off does not fetch again the messages that were left on the server;
// they are only deleted there (StoredOnServer). The fetcher reports each message it stored
// (MarkStored) and each DELE the server accepted (MarkDeleted). Save, after the server accepted
// QUIT (a complete pull or a cancelled one), keeps the IDs of the stored messages still on the
// server; SaveUncommitted, when the session ended without an accepted QUIT (the server then
// forgets the DELEs), keeps every stored ID. So neither a failed nor a cancelled pull makes the
// next pull fetch a stored message again. In number mode nothing is known by ID and the state
// file is left as it is.

#include "popfetch/UidTracker.h"

#include <map>
#include <string>
#include <vector>

class PopUidTracker : public UidTracker {
public:
    // After QUIT was accepted (the server has carried out the DELEs).
    bool Save() override;
    // After a session that ended without an accepted QUIT, or after each stored message (so that
    // even a crash does not fetch it again): records the messages stored in this pull and keeps
    // every ID stored before. False with the last error set when the file cannot be written.
    bool SaveUncommitted();

    bool Add(std::string_view id, UidSet::Value number) override;
    // Also leaves number mode.
    void Reset() override;
    // N in number mode.
    long Count() override;

    // Number mode with N messages (after a Reset).
    void EnterNumberMode(long n);
    bool InNumberMode() const { return m_numberMode; }

    // The message numbers to fetch, in order; 0 at the end.
    UidSet::Value FirstNumber();
    UidSet::Value NextNumber();

    // Message n has been stored (file and row made).
    void MarkStored(UidSet::Value number);
    // The server accepted DELE for message n.
    void MarkDeleted(UidSet::Value number);
    // The numbers of the messages on the server whose IDs were stored by an earlier pull: with
    // LeaveOnServer 0 they are to be deleted there, not fetched.
    std::vector<UidSet::Value> StoredOnServer() const;

protected:
    bool SkipsStored() const override { return true; }

private:
    bool SaveStoredSet(bool deletionsDone);

    bool m_numberMode = false;
    long m_count = 0;   // N in number mode
    long m_counter = 0; // the last number given in number mode
    bool m_listCut = false; // the server list was emptied after it had entries
    std::map<UidSet::Value, std::string> m_idOfNumber;
    UidSet m_storedNow;  // IDs of the messages stored in this pull
    UidSet m_deletedNow; // IDs whose DELE the server accepted in this pull
};
