#pragma once
// What a connection's mailbox snapshot needs from the server's shared maildrop: the log-on check,
// a copy of the ready messages at log-on, and the hand-over of the messages deleted at QUIT.
// MaildropCache is the server's; the protocol tests give their own.

#include <chrono>
#include <span>
#include <string>
#include <vector>

namespace qv::popdepot {

// One ready message as a snapshot keeps it: its own copies, so it stays valid whatever the
// cache does afterwards.
struct MaildropEntry {
    long messageId = 0;     // the Message row's ID
    long userId = 0;
    std::string path;       // the message file
    long long size = 0;     // what RETR sends of it, as LIST gives it (MessageOctets)
    std::string uniqueId;   // what UIDL answers for it
};

class MaildropSource {
public:
    virtual ~MaildropSource() = default;

    // True when some account record has exactly this name and password (byte for byte).
    virtual bool CheckLogon(const std::string& user, const std::string& password) = 0;
    // True when the ready messages have been read, so that TakeEntries gives them as they are;
    // waits for that up to limit.
    virtual bool WaitRead(std::chrono::milliseconds limit) = 0;
    // The ready messages, in ascending order of message ID. Counts as a use of the maildrop.
    virtual std::vector<MaildropEntry> TakeEntries() = 0;
    // The messages that a QUIT deleted: they are no longer offered, and are retired later.
    virtual void CommitDeleted(std::span<const long> messageIds) = 0;
};

} // namespace qv::popdepot
