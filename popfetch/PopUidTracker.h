#pragma once
// PopUidTracker: the POP3 fetcher's tracker.
//
// Besides the IDs of UidTracker it has a number mode for a server that gives no unique IDs:
// then every message 1 to N is new in every pull.
//
// With IDs, the stored set holds the IDs of the messages that were stored and may still be on
// the server, each with what identifies the messages stored under them (MessageIdentity). A
// listed message whose ID is stored is the stored message only when it can be told so, for
// servers reuse IDs (message numbers once the mailbox has emptied, Message-IDs, two messages
// under one ID). Judge decides what it can from the sizes LIST gave:
//   - an ID with no identity recorded (stored by an older installation): with LeaveOnServer set
//     the message counts as stored, as it always did; without, it is fetched again, since it
//     cannot be deleted unless the relay is known to hold it (a message twice rather than lost);
//   - with LeaveOnServer set, one whose size agrees, on a server whose IDs are unique: stored
//     (nothing is deleted on the strength of it). A server's IDs count as unique unless it shows
//     otherwise: IDs that are the message numbers (reused as soon as the mailbox shrinks), an ID
//     listed for two messages (now, or at an earlier pull: a marker identity records it), or the
//     sample, the last listed message whose size agrees, found by its header to be another
//     message than the one stored under its ID. So a server with unique IDs costs one TOP per
//     pull, whatever the number of messages left on it;
//   - else it must be checked: by its header (TOP n 0, JudgeHeader) when the ID is not itself
//     taken from the header, else by its whole text (CompareOnArrival: it is fetched, and
//     MatchesStored tells whether it is a message held already or a new one). A size that
//     agrees with no identity does not decide by itself, for servers add fields to the header of
//     a message they have sent (qv::msg::ServerFields); the check does.
// Only a message judged the same by a check in the same session (or stored in it) is deleted on
// the server (StoredOnServer), so the relay never deletes a message whose content it does not
// hold.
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
// A pull may log on again after its connection broke off (NewSession). The server may have
// carried out the DELEs of the session that broke off, or another program may have changed the
// mailbox meanwhile, so the numbers and the IDs of the listing are those of another mailbox: the
// judgments of the session are forgotten, and the messages this pull stored are judged again like
// those stored by earlier pulls, with the identities they were stored with. What was too large
// stays skipped. In number mode nothing tells the messages apart: every message is new again.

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
    // Judges every listed message whose ID was stored (by an earlier pull, or an earlier session
    // of this one) and is not judged in this session yet (see above), with the size LIST gave for
    // a message number (0: none). The messages that are still to be checked come back with how;
    // once they are judged, Judge is asked again until it gives none (the sample of a pull with
    // LeaveOnServer set comes alone, before the messages it decides about).
    std::vector<std::pair<UidSet::Value, Verdict>> Judge(const std::function<std::uint64_t(UidSet::Value)>& listedSize);
    // Message n's header digest (HeaderDigest of TOP n 0) and listed size decide; a size that
    // agrees with no identity counts when the header holds fields that servers add (serverFields).
    // Where the IDs are the message numbers, a message moves to another ID whenever one before it
    // goes: a header that names its message (namesMessage: a Message-ID) is also looked for under
    // the other stored IDs.
    void JudgeHeader(UidSet::Value number, std::uint64_t header, std::uint64_t listedSize, bool serverFields = false,
                     bool namesMessage = false);
    // Whether some message stored under message n's ID had this header digest.
    bool HasRecordedHeader(UidSet::Value number, std::uint64_t header) const;
    // Message n's header cannot be had (the server refuses TOP): it is compared when it has
    // arrived, except the sample, which then tells nothing.
    void HeaderUnavailable(UidSet::Value number);
    // Message n's header is too long for a TOP reply: it is compared when it has arrived, in this
    // session and any later one of the pull.
    void MarkHeaderTooLong(UidSet::Value number);
    // Message n is fetched as new and compared when it has arrived (MatchesStored).
    void CompareOnArrival(UidSet::Value number);
    // For a message fetched to be compared: true when it is one stored before (it is then judged
    // the same: not to be stored again, and deleted on the server like any stored message); where
    // the IDs are the message numbers, stored under any ID.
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
    // The numbers of the messages on the server that are stored in this session, or found by a
    // check in this session to be one stored before, and not deleted in this session: with
    // LeaveOnServer 0 they are to be deleted there, not fetched.
    std::vector<UidSet::Value> StoredOnServer() const;

    // A new session of the same pull: the server list, its numbers, the session's judgments and
    // DELEs are forgotten; what this pull stored and skipped is kept (see above).
    void NewSession();

protected:
    bool SkipsStored() const override { return true; }

private:
    bool SaveStoredSet(bool deletionsDone);
    // What is recorded for id after this pull (see Save); false when the ID is to be dropped.
    bool KeepIdentities(const std::string& id, UidStateFile::Identities* identities) const;
    bool NumberDone(UidSet::Value number) const;
    // Whether the listed message of that number was stored in this session.
    bool StoredInSession(UidSet::Value number) const
    {
        return number < m_storedSession.size() && m_storedSession[number];
    }
    // Records a verdict reached by a check (matched: the identity the message had, or none).
    void Decide(const std::string& id, const qv::msg::MessageIdentity* matched);
    // Stored by an earlier pull or in this one.
    bool Known(std::string_view id) const { return m_stored.Set().Contains(id) || m_storedNow.Contains(id); }
    // What identifies the messages stored under id: recorded before, and stored in this pull.
    UidStateFile::Identities Recorded(const std::string& id) const;
    // The IDs a message listed under id may have been stored under: id, and with anyId every
    // stored one.
    std::vector<std::string> StoredUnder(const std::string& id, bool anyId) const;
    // Whether every listed ID is its message's number.
    bool NumbersAsIds() const;
    // How a message under a stored ID is checked.
    Verdict CheckOf(UidSet::Value number, const UidStateFile::Identities& recorded) const;

    bool m_numberMode = false;
    long m_count = 0;   // N in number mode
    long m_counter = 0; // the last number given in number mode
    bool m_listCut = false; // the server list was emptied after it had entries
    std::map<UidSet::Value, std::string> m_idOfNumber;
    std::set<UidSet::Value> m_fromHeader; // numbers whose IDs come from their headers
    // What this pull did, whatever session: the IDs stored, the identities of those stored under
    // IDs that had identities already (a new ID's goes to the stored set's at once), the IDs left
    // on the server, the verdicts of checks (the identity matched, none for a new message: they
    // decide what Save keeps), the IDs listed for more than one message, the headers too long.
    UidSet m_storedNow;
    std::map<std::string, qv::msg::MessageIdentity, std::less<>> m_identityNow;
    UidSet m_skippedNow;
    std::map<std::string, std::optional<qv::msg::MessageIdentity>, std::less<>> m_checked;
    UidSet m_shared;
    UidSet m_headerTooLong;
    std::set<UidSet::Value> m_numbersSkipped;
    // What this session did: the messages stored (by their numbers in this session's listing,
    // which name one ID each: a bit a message, not a copy of its ID), the IDs judged the message
    // held (m_sameNow; by a check: m_provenNow) or another one (m_newNow, fetched), to be compared
    // when they have arrived, deleted; the sample of a LeaveOnServer pull ("" when none was taken).
    std::vector<bool> m_storedSession;
    UidSet m_sameNow;
    UidSet m_provenNow;
    UidSet m_newNow;
    UidSet m_compare;
    UidSet m_deletedNow;
    std::string m_sample;
    bool m_sampleTaken = false;
    bool m_numbersAsIds = false; // the listing's IDs are its message numbers (Judge)
    // The same by number, for number mode.
    std::set<UidSet::Value> m_numbersStored;
    std::set<UidSet::Value> m_numbersDeleted;
};
