// KestrelSession: the Inbox and the pages of the message list.

#include "webmail/kestrel/KestrelSession.h"

#include "webmail/HtmlElements.h"
#include "webmail/kestrel/SummaryPageWalk.h"

#include <set>
#include <string>

BOOL KestrelSession::FetchInbox(WebClient& client, HttpPage& page, HtmlDocument& doc)
{
    HtmlLinkElement link;
    int l = doc.FirstLink(link);
    while (l >= 0 && !(link.View().find("Inbox") != std::string_view::npos && link.HasHref()))
        l = doc.NextLink(link, l);
    if (l < 0) {
        Fail("Can't find the Inbox URL!");
        return FALSE;
    }
    if (!client.Get(Resolve(page.PageUrl(), link.Href().c_str()), page)) {
        Fail("MakeGetRequest failed! Can't get the Inbox page.");
        return FALSE;
    }
    m_log.Verbose(page.FileName().c_str());
    ExitIfCancelled();
    if (!page.LoadInto(doc)) {
        Fail("Can't extract the Inbox page!");
        return FALSE;
    }
    return TRUE;
}

BOOL KestrelSession::ReadInbox(HttpPage& page, HtmlDocument& doc)
{
    WebClient client(InternetHandle());
    if (!FetchInbox(client, page, doc))
        return FALSE;
    WebUidTracker tracker;
    tracker.RecordEachMessage();
    if (!Account() || !tracker.Open(Account()->Server(), Account()->User())) {
        SaveMissingError();
        m_log.Error("Can't read the list of messages already fetched!");
        return FALSE;
    }
    if (!ReadSummary(page, doc, &tracker))
        return FALSE;
    int count = static_cast<int>(tracker.Count());
    SetResultFlag(count);
    bool deleteStored = !tracker.LeaveOnServer() && !tracker.StoredOnService().empty();
    if (count == 0 && !deleteStored)
        return TRUE;
    // A message that cannot be deleted must not keep the new ones from being fetched: the check
    // goes on, and then fails with the deletion's error.
    BOOL deleted = !deleteStored || DeleteStoredMessages(client, page, tracker);
    DWORD deleteError = Error();
    if (!DownloadNewMessages(client, page, tracker))
        return FALSE;
    if (!tracker.Save())
        m_log.Error("Can't save the list of messages already fetched!");
    if (!deleted)
        SetError(deleteError);
    return deleted;
}

BOOL KestrelSession::DownloadNewMessages(WebClient& client, HttpPage& page, WebUidTracker& tracker)
{
    int total = ResultFlag(), k = 0;
    for (const char* key = tracker.FirstNewKey(); key; key = tracker.NextNewKey()) {
        ExitIfCancelled();
        ReportMessageProgress(++k, total);
        Url url(key);
        m_log.Verbose(url.Text());
        if (!DownloadMessage(client, url, page, tracker.LeaveOnServer(), &tracker))
            return FALSE;
    }
    return TRUE;
}

BOOL KestrelSession::ReadSummary(HttpPage& page, HtmlDocument& doc, WebUidTracker* list)
{
    if (!list)
        return FALSE;
    list->Reset();
    HttpPage working = page;
    SummaryPageWalk walk;
    walk.Load(doc);
    std::set<std::string> read{working.UrlText()};
    WebClient client(InternetHandle());
    for (int pages = 1;; ++pages) {
        if (walk.IsFinished())
            return TRUE;
        if (!walk.AddMessages(working.UrlText(), list)) {
            list->Reset();
            SaveMissingError();
            return FALSE;
        }
        BufferString href;
        if (!walk.NextPageLink(href)) {
            SaveMissingError();
            return FALSE;
        }
        Url next = Resolve(working.PageUrl(), href.c_str());
        if (href.IsEmpty() || pages >= kMaxListPages || !read.insert(next.Text()).second)
            return TRUE;
        if (!client.Get(next, working)) {
            Fail("MakeGetRequestFailed!");
            return FALSE;
        }
        ExitIfCancelled();
        HtmlDocument nextDoc;
        if (!working.LoadInto(nextDoc)) {
            Fail("Can't extract the HTML page!");
            return FALSE;
        }
        walk.Load(nextDoc);
    }
}
