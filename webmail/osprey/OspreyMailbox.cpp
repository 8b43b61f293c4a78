// OspreySession: the pages of the list of unread messages, and the download of the new ones.

#include "webmail/osprey/OspreySession.h"

#include "webmail/HtmlElements.h"
#include "webmail/PageFlowSteps.h"

#include <set>
#include <string>

BOOL OspreySession::ReadMailbox(HttpPage& page, HtmlDocument& doc)
{
    WebUidTracker tracker;
    tracker.RecordEachMessage();
    if (!Account() || !tracker.Open(Account()->Server(), Account()->User())) {
        SaveMissingError();
        m_log.Error("Can't read the list of messages already fetched!");
        return FALSE;
    }
    if (!ScanSummary(page, doc, &tracker))
        return FALSE;
    int total = static_cast<int>(tracker.Count());
    SetResultFlag(total);
    bool deleteStored = !tracker.LeaveOnServer() && !tracker.StoredOnService().empty();
    if (total == 0 && !deleteStored)
        return TRUE;
    WebClient client(InternetHandle());
    // A message that cannot be deleted must not keep the new ones from being fetched: the check
    // goes on, and then fails with the deletion's error.
    BOOL deleted = !deleteStored || DeleteStoredMessages(client, tracker);
    DWORD deleteError = Error();
    int k = 0;
    for (const char* key = tracker.FirstNewKey(); key; key = tracker.NextNewKey()) {
        ExitIfCancelled();
        ReportMessageProgress(++k, total);
        Url url(key);
        if (!DownloadMessage(client, url, tracker.LeaveOnServer(), &tracker)) {
            m_log.Error("Message/attachment download failed.");
            return FALSE;
        }
    }
    if (!tracker.Save())
        m_log.Error("Can't save the list of messages already fetched!");
    if (!deleted)
        SetError(deleteError);
    return deleted;
}

BOOL OspreySession::DeleteStoredMessages(WebClient& client, WebUidTracker& tracker)
{
    BOOL all = TRUE;
    DWORD firstError = 0;
    for (const auto& [id, url] : tracker.StoredOnService()) {
        ExitIfCancelled();
        m_log.Event("Deleting a message that was stored before.");
        OspreyMessagePage message;
        if (!FetchMessagePage(client, Url(url.c_str()), message) || !DeleteMessage(client, message)) {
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

BOOL OspreySession::ReadSummary(HttpPage& page, HtmlDocument& doc, WebUidTracker* list)
{
    return ScanSummary(page, doc, list);
}

BOOL OspreySession::AddListPage(OspreyMessageList& form, const Url& pageUrl, WebUidTracker& list,
                                std::set<std::string>& ids)
{
    HtmlRowElement row;
    for (int r = form.FirstMessageRow(row); r >= 0; r = form.NextMessageRow(row, r)) {
        HtmlLinkElement link;
        HtmlInputTag input;
        if (row.FirstLink(link) < 0 || row.FirstInputTag(input) < 0)
            break;
        std::string id = input.Name();
        // A message the list shows again on a later page (mail that came in moved the list on)
        // is taken once.
        if (ids.insert(id).second) {
            Url url = qv::webmail::Resolve(pageUrl, link.Href().c_str());
            if (!list.Add(id.c_str(), url.Text())) {
                m_log.Error("Can't add the message to the list of messages!");
                return FALSE;
            }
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
    std::set<std::string> ids;
    WebClient client(InternetHandle());
    for (int pages = 1;; ++pages) {
        OspreyMessageList form;
        if (!OspreyMessageList::FindIn(workingDoc, form)) {
            Fail("Can't find Unread Mail List form!");
            return FALSE;
        }
        if (!form.HasMessageRow())
            return TRUE;
        if (!AddListPage(form, working.PageUrl(), *list, ids)) {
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
    if (record && !record->MarkStored(record->CurrentId()))
        m_log.Error("Can't record the stored message in the list of messages already fetched!");
    if (leaveOnServer)
        return TRUE;
    if (!DeleteMessage(client, message))
        return FALSE;
    if (record && !record->MarkDeleted(record->CurrentId()))
        m_log.Error("Can't record the deleted message in the list of messages already fetched!");
    return TRUE;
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
