// KestrelSession: one new message: its page, its attachments, storing it, and its deletion on
// the service.

#include "webmail/kestrel/KestrelSession.h"

BOOL KestrelSession::FetchMessagePage(WebClient& client, const Url& url, HttpPage& listPage, HttpPage& page,
                                      MessagePage& message)
{
    page = listPage; // the list page is the referrer
    if (!client.Get(url, page)) {
        Fail("MakeGetRequestFailed!");
        return FALSE;
    }
    HtmlDocument doc;
    if (!page.LoadInto(doc)) {
        Fail("Can't extract the HTML page!");
        return FALSE;
    }
    message.LoadFrom(doc);
    return TRUE;
}

BOOL KestrelSession::DownloadMessage(WebClient& client, const Url& url, HttpPage& listPage, BOOL leaveOnServer,
                                     WebUidTracker* record)
{
    HttpPage page;
    MessagePage message;
    if (!FetchMessagePage(client, url, listPage, page, message))
        return FALSE;
    if (!message.HasContent() || !message.WriteHeaderBlock() || !message.WriteHtmlPart()) {
        SaveMissingError();
        return FALSE;
    }
    int count = message.AttachmentCount();
    for (int i = 0; i < count; ++i) {
        ReportAttachmentProgress(i + 1, count);
        if (!message.DownloadAttachment(i, client, page.PageUrl())) {
            Fail(message.FailureText() ? message.FailureText() : "Can't write the attachment!");
            return FALSE;
        }
    }
    if (!message.FinishMessage()) {
        SaveMissingError();
        return FALSE;
    }
    m_log.Verbose(message.FilePath());
    if (!StoreMessage(message.FilePath()))
        return FALSE;
    if (record && !record->MarkStored(record->CurrentId()))
        m_log.Error("Can't record the stored message in the list of messages already fetched!");
    if (leaveOnServer)
        return TRUE;
    if (!DeleteMessage(client, page.UrlText(), message))
        return FALSE;
    if (record && !record->MarkDeleted(record->CurrentId()))
        m_log.Error("Can't record the deleted message in the list of messages already fetched!");
    return TRUE;
}

BOOL KestrelSession::DeleteMessage(WebClient& client, const char* pageUrl, MessagePage& message)
{
    BufferString action, body;
    if (!message.FindDeleteForm(action, body)) {
        Fail("Cannot find the Delete button!");
        return FALSE;
    }
    HttpPage answer;
    if (!client.Post(Resolve(Url(pageUrl), action.c_str()), body, answer)) {
        Fail("MakeGetRequestFailed!");
        return FALSE;
    }
    return TRUE;
}

BOOL KestrelSession::DeleteStoredMessages(WebClient& client, HttpPage& page, WebUidTracker& tracker)
{
    BOOL all = TRUE;
    DWORD firstError = 0;
    for (const auto& [id, url] : tracker.StoredOnService()) {
        ExitIfCancelled();
        m_log.Event("Deleting a message that was stored before.");
        HttpPage messagePage;
        MessagePage message;
        if (!FetchMessagePage(client, Url(url.c_str()), page, messagePage, message) ||
            !DeleteMessage(client, messagePage.UrlText(), message)) {
            firstError = all ? Error() : firstError;
            all = FALSE;
            continue; // the others are still deleted
        }
        if (!tracker.MarkDeleted(id))
            m_log.Error("Can't record the deleted message in the list of messages already fetched!");
    }
    if (!all)
        SetError(firstError);
    return all;
}
