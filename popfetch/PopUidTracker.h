#pragma once
// PopUidTracker: the POP3 fetcher's tracker.
//
// Besides the IDs of UidTracker it has a number mode for a server that gives no unique IDs:
// then every message 1 to N is new in every pull.
//
// With IDs, the stored set holds the IDs of the messages that were stored and may still be on
// the server, each with what identifies the messages stored under it (MessageIdentity). A
// listed message whose ID is stored is the stored message only when it can be told so, for
// servers reuse IDs (message numbers once the mailbox has emptied, Message-IDs, two messages
// under one ID). Judge decides what it can from the sizes LIST gave:
//   - an ID with no identity recorded (stored by an older installation): with LeaveOnServer set
//     the message counts as stored, as it always did; without, it is fetched again, since it
//     cannot be deleted unless the relay is known to hold it (a message twice rather than lost);
//   - no identity whose listed size agrees: a new message, fetched;
//   - with LeaveOnServer set, one that agrees: stored (nothing is deleted on the strength of it);
//   - else it must be checked: by its header (TOP n 0, JudgeHeader) when the ID is not itself
//     taken from the header, else by its whole text (CompareOnArrival: it is fetched, and
//     MatchesStored tells whether it is a message held already or a new one).
// Only a message judged the same (or stored in this pull) is deleted on the server
// (StoredOnServer), so the relay never deletes a message whose content it does not hold.
//
// The fetcher reports each message it stored (MarkStored, with its identity), each message it
// left on the server for good in this pull (MarkSkipped: too large) and each DELE the server
// accepted (MarkDeleted). A stored ID is kept for as long as the server lists it, also after the
// server accepted its DELE: a server that says it deleted a message and still lists it has the
// message deleted again, never stored again. Save, after the server accepted QUIT, drops the IDs
// that the server no longer listed at this pull's start; SaveUncommitted, when the session ended
// without an accepted QUIT, keeps every stored ID. Both drop the identities that a check showed
// are no longer on the server under their ID (and the ID with the last of them). In number mode
// nothing is known by ID and the state file is left as it is.
//
// A pull may log on again after its connection broke off (NewSession): what it stored, skipped
// and judged stays known, so the next session neither fetches it again nor loses it; the numbers
// of a number-mode server stay the same as long as nothing was deleted.

#include "popfetch/MessageIdentity.h"
#include "popfetch/UidTracker.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
    // The same for an ID taken from the message's header (a Message-ID or a header digest): the
    // header cannot tell that message from another one under the same ID.
    bool AddFromHeader(std::string_view id, UidSet::Value number);
    // The server listed id for more than one message: what is recorded for it is never dropped on
    // the strength of one of them.
    void MarkShared(std::string_view id);
    // Also leaves number mode.
    void Reset() override;
    // N in number mode (less what this pull stored or skipped).
    long Count() override;
    // Neither stored before (unless judged another message), nor stored or skipped in this pull.
    bool IsNew(const UidSet::Entry& entry) const override;

    // Whether the server list has message number / the ID.
    bool HasNumber(UidSet::Value number) const { return m_idOfNumber.count(number) != 0; }
    bool Lists(std::string_view id) const { return m_serverList && m_serverList->Contains(id); }
    // The ID listed for message number ("" in number mode or when it is not listed).
    std::string IdOf(UidSet::Value number) const;

    // Number mode with N messages (after a Reset).
    void EnterNumberMode(long n);
    bool InNumberMode() const { return m_numberMode; }

    enum class Verdict { Same, New, CheckHeader, CheckText };
    // Judges every listed message whose ID was stored by an earlier pull and is not judged yet
    // (see above), with the size LIST gave for a message number (0: none). The messages that are
    // still to be checked come back with how.
    std::vector<std::pair<UidSet::Value, Verdict>> Judge(const std::function<std::uint64_t(UidSet::Value)>& listedSize);
    // Message n's header digest (HeaderDigest of TOP n 0) and listed size decide.
    void JudgeHeader(UidSet::Value number, std::uint64_t header, std::uint64_t listedSize);
    // Message n is fetched as new and compared when it has arrived (MatchesStored).
    void CompareOnArrival(UidSet::Value number);
    // For a message fetched to be compared: true when it is one stored before (it is then judged
    // the same: not to be stored again, and deleted on the server like any stored message).
    bool MatchesStored(UidSet::Value number, const qv::msg::MessageIdentity& received);

    // The message numbers to fetch, in order; 0 at the end.
    UidSet::Value FirstNumber();
    UidSet::Value NextNumber();

    // Message n has been stored (file and row made); identity: what identifies it.
    void MarkStored(UidSet::Value number, const qv::msg::MessageIdentity& identity = {});
    // Message n stays on the server in this pull (too large to store).
    void MarkSkipped(UidSet::Value number);
    // The server accepted DELE for message n.
    void MarkDeleted(UidSet::Value number);
    // The numbers of the messages on the server that are stored (in this pull, or found by a
    // check to be one stored before) and not deleted in this session: with LeaveOnServer 0 they
    // are to be deleted there, not fetched.
    std::vector<UidSet::Value> StoredOnServer() const;

    // A new session of the same pull: the server list, its numbers and the session's DELEs are
    // forgotten; what this pull stored, skipped or judged is kept.
    void NewSession();

protected:
    bool SkipsStored() const override { return true; }

private:
    bool SaveStoredSet(bool deletionsDone);
    // What is recorded for id after this pull (see Save); false when the ID is to be dropped.
    bool KeepIdentities(const std::string& id, UidStateFile::Identities* identities) const;
    bool NumberDone(UidSet::Value number) const;
    // Records a verdict reached by a check (matched: the identity the message had, or none).
    void Decide(const std::string& id, const qv::msg::MessageIdentity* matched);

    bool m_numberMode = false;
    long m_count = 0;   // N in number mode
    long m_counter = 0; // the last number given in number mode
    bool m_listCut = false; // the server list was emptied after it had entries
    std::map<UidSet::Value, std::string> m_idOfNumber;
    std::set<UidSet::Value> m_fromHeader; // numbers whose IDs come from their headers
    UidSet m_storedNow;  // IDs of the messages stored in this pull
    // The identities of those stored under IDs that had identities already (a new ID's goes to
    // the stored set's at once).
    std::map<std::string, qv::msg::MessageIdentity, std::less<>> m_identityNow;
    UidSet m_skippedNow; // IDs of the messages left on the server in this pull
    UidSet m_deletedNow; // IDs whose DELE the server accepted in this session
    // Stored IDs judged in this pull: the message listed is the one held (m_sameNow), or another
    // one (m_newNow, fetched). m_checked: judged by a check, with the identity it matched (none
    // for a new message); m_compare: to be compared when they have arrived.
    UidSet m_sameNow;
    UidSet m_newNow;
    std::map<std::string, std::optional<qv::msg::MessageIdentity>, std::less<>> m_checked;
    UidSet m_compare;
    UidSet m_shared;
    // The same by number, for number mode.
    std::set<UidSet::Value> m_numbersStored;
    std::set<UidSet::Value> m_numbersSkipped;
    std::set<UidSet::Value> m_numbersDeleted;
};
