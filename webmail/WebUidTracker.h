#pragma once
// WebUidTracker: the unique-ID list of one web-mail check. Its keys are the service's message
// ids; each carries its own copy of the message's URL. Which messages are new, their count,
// reset and save are those of UidTracker ("UidList.dat", a section per start URL and user id).
//
// A page flow may record each message as it goes (RecordEachMessage): every message it stores
// (MarkStored) and every message the service has deleted (MarkDeleted) is written to the state
// file at once. A check that fails or is cancelled after some messages were stored then never
// makes a later check store them again: a message whose id is stored is not new, whatever
// LeaveOnServer says; with LeaveOnServer 0 it is only deleted on the service (StoredOnService).

#include "popfetch/UidTracker.h"

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WebUidTracker : public UidTracker {
public:
    WebUidTracker() = default;

    // Opens the account's section (server: the start URL). False with the thread's last error
    // when the stored IDs cannot be read.
    [[nodiscard]] bool Open(std::string_view server, std::string_view user) { return UidTracker::Open(server, user); }

    // Adds the id with a copy of url; false when the id is refused (empty, with a line break,
    // already listed) or the tracker is not open.
    BOOL Add(const char* id, const char* url);
    // Adds a message that a list page shows. A message the list showed already (mail that came
    // in moved the list on while it was read) is taken once, and a row whose id cannot be kept
    // (empty, or with a line break) is passed over and logged: both TRUE. FALSE only when the
    // tracker cannot take the message (not open).
    BOOL AddListed(const char* id, const char* url);
    // Empties the server list and the URL copies.
    void Reset() override;

    // The URLs of the new messages in list order; null at the end.
    const char* FirstNewKey();
    const char* NextNewKey();
    // The id of the message whose URL FirstNewKey or NextNewKey gave last ("" before).
    const std::string& CurrentId() const { return m_currentId; }

    // Call before the list is read: the flow records each stored and deleted message.
    void RecordEachMessage() { m_recordEach = true; }
    // The message has been stored (file and row made) / deleted on the service: recorded in the
    // state file at once. False with the last error set when the file cannot be written.
    bool MarkStored(std::string_view id);
    bool MarkDeleted(std::string_view id);
    // (id, URL) of each listed message whose id an earlier check stored.
    std::vector<std::pair<std::string, std::string>> StoredOnService() const;
    // After a complete check. While recording: the stored IDs still listed and those stored in
    // this check, less those deleted in it; otherwise as UidTracker::Save.
    bool Save() override;

    // Not new: an id stored before, or stored or deleted in this check.
    bool IsNew(const UidSet::Entry& entry) const override;
    // The id was stored before, or stored or deleted in this check (whether listed or not).
    bool WasStored(std::string_view id) const;

protected:
    bool SkipsStored() const override { return m_recordEach || UidTracker::SkipsStored(); }

private:
    static const char* UrlOf(const UidSet::Entry* entry);
    const char* Current(const UidSet::Entry* entry);
    bool SaveStoredSet(bool listComplete);

    std::deque<std::string> m_urls; // stable addresses: the entries' values point at them
    std::string m_currentId;
    bool m_recordEach = false;
    UidSet m_storedNow;  // ids stored in this check
    UidSet m_deletedNow; // ids deleted on the service in this check
};
