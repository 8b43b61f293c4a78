// KestrelSession: one new message: its page, its attachments, storing it, and its deletion on
// the service.

#include "webmail/kestrel/KestrelSession.h"

#include "webmail/PageFlowSteps.h"
#include "webmail/TrackedMailbox.h"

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
    if (!FetchMessagePage(client, url, listPage, page, message) ||
        !qv::webmail::StoreMessagePage(*this, message, client, page.PageUrl()))
        return FALSE;
    return qv::webmail::RecordStoredMessage(record, leaveOnServer,
                                            [&] { return DeleteMessage(client, page.UrlText(), message); });
}

BOOL KestrelSession::DeleteMessage(WebClient& client, const char* pageUrl, MessagePage& message)
{
    BufferString action, body;
    if (!message.FindDeleteForm(action, body)) {
        Fail("Cannot find the Delete button!");
        return FALSE;
    }
    HttpPage answer;
    if (!client.Post(qv::webmail::Resolve(Url(pageUrl), action.c_str()), body, answer)) {
        Fail("MakeGetRequestFailed!");
        return FALSE;
    }
    return TRUE;
}

BOOL KestrelSession::DeleteStoredMessage(WebClient& client, const Url& url, HttpPage& listPage)
{
    HttpPage page;
    MessagePage message;
    return FetchMessagePage(client, url, listPage, page, message) && DeleteMessage(client, page.UrlText(), message);
}
