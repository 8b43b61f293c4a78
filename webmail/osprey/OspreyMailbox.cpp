// OspreySession: the pages of the list of unread messages, and the download of the new ones.

#include "webmail/osprey/OspreySession.h"

#include "webmail/HtmlElements.h"
#include "webmail/PageFlowSteps.h"
#include "webmail/TrackedMailbox.h"

#include <set>
#include <string>

BOOL OspreySession::ReadMailbox(HttpPage& page, HtmlDocument& doc)
{
    WebClient client(InternetHandle());
    qv::webmail::TrackedMailboxSteps steps;
    steps.readList = [&](WebUidTracker& tracker) { return ScanSummary(page, doc, &tracker); };
    steps.deleteStored = [&](const Url& url) {
        OspreyMessagePage message;
        return FetchMessagePage(client, url, message) && DeleteMessage(client, message);
    };
    steps.downloadNew = [&](const Url& url, WebUidTracker& tracker) {
        if (DownloadMessage(client, url, tracker.LeaveOnServer(), &tracker))
            return TRUE;
        m_log.Error("Message/attachment download failed.");
        return FALSE;
    };
    return qv::webmail::ReadTrackedMailbox(*this, steps);
}

BOOL OspreySession::ReadSummary(HttpPage& page, HtmlDocument& doc, WebUidTracker* list)
{
    return ScanSummary(page, doc, list);
}

BOOL OspreySession::AddListPage(OspreyMessageList& form, const Url& pageUrl, WebUidTracker& list)
{
    HtmlRowElement row;
    for (int r = form.FirstMessageRow(row); r >= 0; r = form.NextMessageRow(row, r)) {
        HtmlLinkElement link;
        HtmlInputTag input;
        if (row.FirstLink(link) < 0 || row.FirstInputTag(input) < 0)
            break;
        // A message the list shows again on a later page (mail that came in moved the list on)
        // is taken once.
        Url url = qv::webmail::Resolve(pageUrl, link.Href().c_str());
        if (!list.AddListed(input.Name().c_str(), url.Text())) {
            m_log.Error("Can't add the message to the list of messages!");
            return FALSE;
        }
        ExitIfCancelled();
    }
    return TRUE;
}

BOOL OspreySession::ScanSummary(HttpPage& page, HtmlDocument& doc, WebUidTracker* list)
{
    if (!list)
        return FALSE;
    list->Reset();
    HttpPage working = page;
    HtmlDocument workingDoc;
    workingDoc.LoadFrom(doc);
    std::set<std::string> read{working.UrlText()};
    WebClient client(InternetHandle());
    for (int pages = 1;; ++pages) {
        OspreyMessageList form;
        if (!OspreyMessageList::FindIn(workingDoc, form)) {
            Fail("Can't find Unread Mail List form!");
            return FALSE;
        }
        if (!form.HasMessageRow())
            return TRUE;
        if (!AddListPage(form, working.PageUrl(), *list)) {
            list->Reset();
            SaveMissingError();
            return FALSE;
        }
        std::string href = form.NextPageHref();
        if (href.empty())
            return TRUE;
        Url next = qv::webmail::Resolve(working.PageUrl(), href.c_str());
        if (pages >= kMaxListPages || !read.insert(next.Text()).second)
            return TRUE;
        if (!client.Get(next, working)) {
            Fail("MakeGetRequestFailed!");
            return FALSE;
        }
        ExitIfCancelled();
        if (!working.LoadInto(workingDoc)) {
            Fail("Can't extract the HTML page!");
            return FALSE;
        }
    }
}

BOOL OspreySession::FetchMessagePage(WebClient& client, const Url& url, OspreyMessagePage& message)
{
    HttpPage page;
    if (!client.Get(url, page)) {
        Fail("MakeGetRequestFailed!");
        return FALSE;
    }
    m_log.Verbose(page.FileName().c_str());
    HtmlDocument doc;
    if (!page.LoadInto(doc) || !message.LoadFrom(doc, page.PageUrl())) {
        SetError(ERROR_INTERNET_ITEM_NOT_FOUND);
        ReportError("Can't extract the HTML page!");
        return FALSE;
    }
    return TRUE;
}

BOOL OspreySession::DownloadMessage(WebClient& client, const Url& url, BOOL leaveOnServer, WebUidTracker* record)
{
    m_log.Verbose("About to download a msg and its attachments");
    OspreyMessagePage message;
    if (!FetchMessagePage(client, url, message))
        return FALSE;
    if (!message.Parse()) {
        SaveMissingError();
        return FALSE;
    }
    m_log.Verbose("Message downloaded. About to write it");
    if (!message.WriteHeaderBlock() || !message.WriteHtmlPart()) {
        SaveMissingError();
        return FALSE;
    }
    m_log.Verbose("Message written. Downloading attachments (if any)");
    int count = message.AttachmentCount();
    for (int i = 0; i < count; ++i) {
        ReportAttachmentProgress(i + 1, count);
        try {
            if (!message.WriteAttachment(i, client, message.PageUrl())) {
                Fail("Can't write the attachment!");
                return FALSE;
            }
        } catch (const OspreyAttachmentError& failure) {
            Fail(failure.text);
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
    return qv::webmail::RecordStoredMessage(record, leaveOnServer, [&] { return DeleteMessage(client, message); });
}

BOOL OspreySession::DeleteMessage(WebClient& client, OspreyMessagePage& message)
{
    m_log.Verbose("Deleting message");
    std::string href;
    if (!message.FindDeleteLink(href)) {
        Fail("Cannot find the Delete button!");
        return FALSE;
    }
    // The link is resolved against the message page, as a browser follows it.
    HttpPage answer;
    if (!client.Get(qv::webmail::Resolve(message.PageUrl(), href.c_str()), answer)) {
        Fail("MakeGetRequestFailed!");
        return FALSE;
    }
    m_log.Verbose("Message deleted");
    return TRUE;
}
