#pragma once
// UidTracker: which of the messages on a server are new, for one pull of one account.
//
// While the fetcher reads the server's list it adds each message's unique ID with the value it
// keeps for it (the server list); the IDs stored after the account's last good pull come from
// "UidList.dat" (the stored set). With LeaveOnServer set, a message is new when its ID is not
// stored; with LeaveOnServer 0, every message on the server is new. After a good pull, Save
// records the result: with LeaveOnServer set the stored IDs become the IDs now on the server;
// with LeaveOnServer 0 the account's section is dropped. The web-mail fetchers use this class
// as it is; the POP3 fetcher uses PopUidTracker.

#include "popfetch/UidSet.h"
#include "popfetch/UidStateFile.h"

#include "platform/wintypes.h"

#include <optional>
#include <string_view>

class UidTracker {
public:
    // Reads the setting LeaveOnServer (a one-byte REG_BINARY of the product key; missing or of
    // another type: 0).
    UidTracker();
    virtual ~UidTracker() = default;
    UidTracker(const UidTracker&) = delete;
    UidTracker& operator=(const UidTracker&) = delete;

    // Starts the server list of the account and loads its stored IDs. When they cannot be read
    // the answer is false with the thread's last error set, and the tracker has no server list:
    // the caller must fail the pull with that error rather than report "no new messages".
    [[nodiscard]] bool Open(std::string_view server, std::string_view user);

    // Commits the result of a good pull to the state file. False with the last error set when
    // the file cannot be written (it then stays as it was) or the tracker was never opened.
    virtual bool Save();
    // Adds a message on the server; false without a server list or when the set refuses the ID
    // (empty, a line break, already listed).
    virtual bool Add(std::string_view id, UidSet::Value value);
    // Empties the server list.
    virtual void Reset();
    // The number of new messages (0 without a server list).
    virtual long Count();
    // True when the entry's ID is not stored.
    virtual bool IsNew(const UidSet::Entry& entry) const;
    // The new messages in the server list's order; null at the end or without a server list.
    virtual const UidSet::Entry* FirstNew();
    virtual const UidSet::Entry* NextNew();

    bool LeaveOnServer() const { return m_leaveOnServer; }
    bool HasServerList() const { return m_serverList.has_value(); }

    // LeaveOnServer as the product key holds it.
    static bool ReadLeaveOnServer();

protected:
    // Whether messages with stored IDs are passed over (here: exactly when LeaveOnServer is set).
    virtual bool SkipsStored() const { return m_leaveOnServer; }
    const UidSet::Entry* SkipToNew(const UidSet::Entry* entry);

    bool m_leaveOnServer = false;
    std::optional<UidSet> m_serverList;
    UidStateFile m_stored;
    DWORD m_openError = ERROR_INVALID_HANDLE; // why there is no server list
};
