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
// (MarkStored), each message it left on the server for good in this pull (MarkSkipped: too
// large) and each DELE the server accepted (MarkDeleted). A stored ID is kept for as long as
// the server lists it, also after the server accepted its DELE: a server that says it deleted
// a message and still lists it has the message deleted again, never stored again. Save, after
// the server accepted QUIT, drops the IDs that the server no longer listed at this pull's start;
// SaveUncommitted, when the session ended without an accepted QUIT, keeps every stored ID. In
// number mode nothing is known by ID and the state file is left as it is.
//
// A pull may log on again after its connection broke off (NewSession): what it stored and
// skipped stays known, so the next session neither fetches it again nor loses it; the numbers of
// a number-mode server stay the same as long as nothing was deleted.

#include "popfetch/UidTracker.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class PopUidTracker : public UidTracker {
public:
    // After QUIT was accepted (the server has carried out the DELEs).
    bool Save() override;
    // After a session that ended without an accepted QUIT: records the messages stored in this
    // pull and keeps every ID stored before. False with the last error set when the file cannot
    // be written.
    bool SaveUncommitted();

    // Refuses a message number that is listed already (as the ID set refuses a listed ID).
    bool Add(std::string_view id, UidSet::Value number) override;
    // Also leaves number mode.
    void Reset() override;
    // N in number mode (less what this pull stored or skipped).
    long Count() override;
    // Neither stored before, nor stored or skipped in this pull.
    bool IsNew(const UidSet::Entry& entry) const override;

    // Whether the server list has message number / the ID.
    bool HasNumber(UidSet::Value number) const { return m_idOfNumber.count(number) != 0; }
    bool Lists(std::string_view id) const { return m_serverList && m_serverList->Contains(id); }
    // The ID listed for message number ("" in number mode or when it is not listed).
    std::string IdOf(UidSet::Value number) const;

    // Number mode with N messages (after a Reset).
    void EnterNumberMode(long n);
    bool InNumberMode() const { return m_numberMode; }

    // The message numbers to fetch, in order; 0 at the end.
    UidSet::Value FirstNumber();
    UidSet::Value NextNumber();

    // Message n has been stored (file and row made).
    void MarkStored(UidSet::Value number);
    // Message n stays on the server in this pull (too large to store).
    void MarkSkipped(UidSet::Value number);
    // The server accepted DELE for message n.
    void MarkDeleted(UidSet::Value number);
    // The numbers of the messages on the server that are stored (by an earlier pull or this one)
    // and not deleted in this session: with LeaveOnServer 0 they are to be deleted there, not
    // fetched.
    std::vector<UidSet::Value> StoredOnServer() const;

    // A new session of the same pull: the server list, its numbers and the session's DELEs are
    // forgotten; what this pull stored or skipped is kept.
    void NewSession();

protected:
    bool SkipsStored() const override { return true; }

private:
    bool SaveStoredSet(bool deletionsDone);
    bool NumberDone(UidSet::Value number) const;

    bool m_numberMode = false;
    long m_count = 0;   // N in number mode
    long m_counter = 0; // the last number given in number mode
    bool m_listCut = false; // the server list was emptied after it had entries
    std::map<UidSet::Value, std::string> m_idOfNumber;
    UidSet m_storedNow;  // IDs of the messages stored in this pull
    UidSet m_skippedNow; // IDs of the messages left on the server in this pull
    UidSet m_deletedNow; // IDs whose DELE the server accepted in this session
    // The same by number, for number mode.
    std::set<UidSet::Value> m_numbersStored;
    std::set<UidSet::Value> m_numbersSkipped;
    std::set<UidSet::Value> m_numbersDeleted;
};
