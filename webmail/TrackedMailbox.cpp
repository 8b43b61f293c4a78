#include "webmail/TrackedMailbox.h"

#include "webmail/ComponentLog.h"

namespace qv::webmail {

namespace {

constexpr const char* kCannotRecordDeleted = "Can't record the deleted message in the list of messages already fetched!";

// With LeaveOnServer 0: the listed messages that an earlier check stored (and could not delete,
// or left on the service while LeaveOnServer was set) are deleted, not stored again. FALSE, with
// the first failure's error, when one of them could not be deleted; the others are still tried.
BOOL DeleteStoredMessages(WebMailEngine& engine, WebUidTracker& tracker, const TrackedMailboxSteps& steps)
{
    ComponentLog log;
    BOOL all = TRUE;
    DWORD firstError = 0;
    for (const auto& [id, url] : tracker.StoredOnService()) {
        engine.ExitIfCancelled();
        log.Event("Deleting a message that was stored before.");
        if (!steps.deleteStored(Url(url.c_str()))) {
            firstError = all ? engine.Error() : firstError;
            all = FALSE;
            continue;
        }
        if (!tracker.MarkDeleted(id))
            log.Error(kCannotRecordDeleted);
    }
    if (!all)
        engine.SetError(firstError);
    return all;
}

} // namespace

BOOL ReadTrackedMailbox(WebMailEngine& engine, const TrackedMailboxSteps& steps)
{
    ComponentLog log;
    WebUidTracker tracker;
    tracker.RecordEachMessage();
    if (!engine.Account() || !tracker.Open(engine.Account()->Server(), engine.Account()->User())) {
        engine.SaveMissingError();
        log.Error("Can't read the list of messages already fetched!");
        return FALSE;
    }
    if (!steps.readList(tracker))
        return FALSE;
    int total = static_cast<int>(tracker.Count());
    engine.SetResultFlag(total);
    bool deleteStored = !tracker.LeaveOnServer() && !tracker.StoredOnService().empty();
    if (total == 0 && !deleteStored)
        return TRUE;
    BOOL deleted = !deleteStored || DeleteStoredMessages(engine, tracker, steps);
    DWORD firstError = deleted ? 0 : engine.Error();
    bool failed = !deleted;
    int k = 0;
    for (const char* key = tracker.FirstNewKey(); key; key = tracker.NextNewKey()) {
        engine.ExitIfCancelled();
        engine.ReportMessageProgress(++k, total);
        if (steps.downloadNew(Url(key), tracker))
            continue;
        // One message that cannot be fetched (or deleted) keeps none of the others from coming.
        // One that was not stored is not recorded, so the next check fetches it again; one that
        // was stored but not deleted is recorded, and the next check deletes it.
        engine.ExitIfCancelled();
        log.Format(4, "Message %d of %d failed; the next check tries it again.", k, total);
        if (!failed)
            firstError = engine.Error();
        failed = true;
    }
    if (!tracker.Save())
        log.Error("Can't save the list of messages already fetched!");
    if (!failed)
        return TRUE;
    engine.SetError(firstError);
    return FALSE;
}

BOOL RecordStoredMessage(WebUidTracker* record, BOOL leaveOnServer, const std::function<BOOL()>& deleteOnService)
{
    ComponentLog log;
    if (record && !record->MarkStored(record->CurrentId()))
        log.Error("Can't record the stored message in the list of messages already fetched!");
    if (leaveOnServer)
        return TRUE;
    if (!deleteOnService())
        return FALSE;
    if (record && !record->MarkDeleted(record->CurrentId()))
        log.Error(kCannotRecordDeleted);
    return TRUE;
}

} // namespace qv::webmail
