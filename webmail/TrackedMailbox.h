#pragma once
// The mailbox part of a mail check that keeps a unique-ID list ("UidList.dat") recording each
// message as soon as it is stored, and again once the service has deleted it: a check that
// fails or is cancelled half-way never makes a later check store a message twice. The services
// differ only in how they read their list and fetch, store and delete one message; those are
// the steps the caller gives.

#include "webmail/Url.h"
#include "webmail/WebMailEngine.h"
#include "webmail/WebUidTracker.h"

#include <functional>

namespace qv::webmail {

struct TrackedMailboxSteps {
    // Reads the service's message list into tracker (the engine's ReadSummary). FALSE, reported,
    // when it cannot.
    std::function<BOOL(WebUidTracker& tracker)> readList;
    // Fetches the page of a message that an earlier check stored (still on the service) and
    // deletes it there. FALSE, with its error, when it cannot.
    std::function<BOOL(const Url& url)> deleteStored;
    // Fetches and stores the new message at url, recording it in tracker (WebUidTracker::
    // CurrentId) as stored and, once deleted on the service, as deleted.
    std::function<BOOL(const Url& url, WebUidTracker& tracker)> downloadNew;
};

// Opens the account's unique-ID list, reads the message list into it (result flag := the number
// of new messages) and, with LeaveOnServer 0, first deletes the listed messages that an earlier
// check stored; then fetches each new message in the list's order, with the progress status,
// and saves the list. A message that cannot be fetched, stored or deleted keeps none of the
// others from coming: it is logged and left for the next check, the others are fetched, and the
// check then fails with the first failure's error. A check that finds nothing to do leaves the
// list as it was.
BOOL ReadTrackedMailbox(WebMailEngine& engine, const TrackedMailboxSteps& steps);

// After a new message was stored: record, when given, marks it (its CurrentId) as stored; then,
// unless leaveOnServer, deleteOnService deletes it on the service and record marks it deleted.
// FALSE when the deletion fails; a list that cannot record is only logged.
BOOL RecordStoredMessage(WebUidTracker* record, BOOL leaveOnServer, const std::function<BOOL()>& deleteOnService);

} // namespace qv::webmail
