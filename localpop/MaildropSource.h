#pragma once
// What a connection's mailbox snapshot needs from the server's shared maildrop: the log-on check,
// the list of ready messages at log-on, and the hand-over of the messages deleted at QUIT.
// MaildropCache is the server's; the protocol tests give their own.

#include "localpop/MaildropList.h"

#include <chrono>
#include <memory>
#include <span>
#include <string>

namespace qv::popdepot {

class MaildropSource {
public:
    virtual ~MaildropSource() = default;

    // True when some account record has exactly this name and password (byte for byte).
    virtual bool CheckLogon(const std::string& user, const std::string& password) = 0;
    // True when the ready messages have been read, so that TakeList gives them as they are;
    // waits for that up to limit.
    virtual bool WaitRead(std::chrono::milliseconds limit) = 0;
    // The ready messages as they stand (never null). The list does not change: the snapshot that
    // takes it shares it, whatever the maildrop does afterwards. Counts as a use of the maildrop.
    virtual std::shared_ptr<const MaildropList> TakeList() = 0;
    // The messages that a QUIT deleted: they are no longer offered, and are retired later.
    virtual void CommitDeleted(std::span<const long> messageIds) = 0;
};

} // namespace qv::popdepot
