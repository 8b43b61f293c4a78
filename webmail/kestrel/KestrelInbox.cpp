// KestrelSession: the Inbox and the pages of the message list.

#include "webmail/kestrel/KestrelSession.h"

#include "webmail/HtmlElements.h"
#include "webmail/PageFlowSteps.h"
#include "webmail/TrackedMailbox.h"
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
    if (!client.Get(qv::webmail::Resolve(page.PageUrl(), link.Href().c_str()), page)) {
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
    qv::webmail::TrackedMailboxSteps steps;
    steps.readList = [&](WebUidTracker& tracker) { return ReadSummary(page, doc, &tracker); };
    steps.deleteStored = [&](const Url& url) { return DeleteStoredMessage(client, url, page); };
    steps.downloadNew = [&](const Url& url, WebUidTracker& tracker) {
        m_log.Verbose(url.Text());
        return DownloadMessage(client, url, page, tracker.LeaveOnServer(), &tracker);
    };
    return qv::webmail::ReadTrackedMailbox(*this, steps);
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
        Url next = qv::webmail::Resolve(working.PageUrl(), href.c_str());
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
