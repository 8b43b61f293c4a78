// PloverSession: the mailbox page with its counts, the Inbox, the list pages with their delete
// command, and one message.

#include "webmail/plover/PloverSession.h"

#include "webmail/HtmlElements.h"
#include "webmail/PageFlowSteps.h"
#include "webmail/plover/PloverSummaryPage.h"

#include <cctype>
#include <set>
#include <string>

namespace {

constexpr std::string_view kNoMail = "No unread messages found";
constexpr std::string_view kUnreadCount = "You have <b>";
constexpr std::string_view kInboxRow = "Inbox<";

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The decimal number at the start of text (at most 9 digits, so it fits an int).
int LeadingNumber(std::string_view text)
{
    int n = 0;
    for (std::size_t i = 0; i < text.size() && i < 9 && IsDigit(text[i]); ++i)
        n = n * 10 + (text[i] - '0');
    return n;
}

} // namespace

int PloverSession::UnreadCount(std::string_view text)
{
    std::size_t at = text.find(kUnreadCount);
    return at == std::string_view::npos ? 0 : LeadingNumber(text.substr(at + kUnreadCount.size()));
}

int PloverSession::LineCount(std::string_view text)
{
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        if (at + 1 < text.size() && IsDigit(text[at + 1]))
            return LeadingNumber(text.substr(at + 1));
    }
    return -1;
}

unsigned PloverSession::NoMessages()
{
    SetResultFlag(0);
    Status("No messages to download", FALSE);
    return 0;
}

unsigned PloverSession::RunCheck()
{
    HttpPage page;
    if (!qv::webmail::OpenAndLogOn(*this, page))
        return 1;
    Status("Looking for new messages on Plover.", FALSE);
    if (!FindMailFrame(page))
        return 1;
    m_log.Verbose(page.UrlText());
    ExitIfCancelled();
    Url inbox;
    int inboxCount = 0;
    int exitCode = ReadMailbox(page, inbox, inboxCount);
    if (exitCode >= 0)
        return static_cast<unsigned>(exitCode);
    WebClient client(InternetHandle());
    PloverSummaryPage summary;
    exitCode = OpenInbox(client, page, inbox, summary);
    if (exitCode < 0)
        exitCode = TakeListPages(client, page, summary, inboxCount);
    if (exitCode != 0)
        return static_cast<unsigned>(exitCode);
    Status("Plover session complete.", FALSE);
    return 0;
}

int PloverSession::ReadMailbox(HttpPage& page, Url& inbox, int& inboxCount)
{
    HtmlDocument doc;
    if (!page.LoadInto(doc)) {
        Fail("Can't read the summary page!");
        return 1;
    }
    // The summary table: the first table with a row that tells the unread count. It stays
    // loaded for its folder rows, whatever tables follow it on the page.
    HtmlTableElement table;
    HtmlRowElement row;
    int unread = -1;
    for (int t = doc.FirstTable(table); t >= 0; t = doc.NextTable(table, t)) {
        for (int r = table.FirstRow(row); r >= 0 && unread < 0; r = table.NextRow(row, r)) {
            if (row.View().find(kNoMail) != std::string_view::npos)
                return static_cast<int>(NoMessages());
            if (row.View().find(kUnreadCount) != std::string_view::npos)
                unread = UnreadCount(row.View());
        }
        if (unread >= 0)
            break;
    }
    if (unread < 0) {
        Fail("Can't find message summary table!");
        return 1;
    }
    if (unread == 0)
        return static_cast<int>(NoMessages());
    HtmlLinkElement link;
    bool linked = false;
    inboxCount = 0;
    for (int r = table.FirstRow(row); r >= 0; r = table.NextRow(row, r)) {
        int count = row.View().find(kInboxRow) == std::string_view::npos ? -1 : LineCount(row.View());
        if (count < 0)
            continue;
        inboxCount = count;
        if (row.FirstLink(link) < 0) {
            Fail("Can't find Inbox URL!");
            return 1;
        }
        linked = true;
        break;
    }
    SetResultFlag(inboxCount);
    if (inboxCount == 0)
        return static_cast<int>(NoMessages());
    if (!linked || !link.HasHref()) {
        Fail("Can't find the inbox URL!");
        return 1;
    }
    inbox = qv::webmail::Resolve(page.PageUrl(), link.Href().c_str());
    return -1;
}

int PloverSession::OpenInbox(WebClient& client, HttpPage& page, const Url& inbox, PloverSummaryPage& summary)
{
    if (!client.Get(inbox, page)) {
        Fail("MakeGetRequestFailed!");
        return 1;
    }
    m_log.Verbose(page.UrlText());
    ExitIfCancelled();
    if (!page.LoadInto(summary)) {
        Fail("Can't extract the HTML page!");
        return 1;
    }
    return -1;
}

int PloverSession::TakeListPages(WebClient& client, HttpPage& page, PloverSummaryPage& summary, int inboxCount)
{
    std::set<std::string> taken; // every message stored in this check
    int k = 0;
    for (int pages = 1; pages <= kMaxListPages; ++pages) {
        Url listUrl = page.PageUrl();
        std::set<std::string> fromPage;
        std::string href, id;
        for (int r = summary.FirstMessage(href, id); r >= 0; r = summary.NextMessage(href, id, r)) {
            if (taken.count(id))
                continue; // stored already: the service did not remove it
            ReportMessageProgress(++k, inboxCount);
            Url url = qv::webmail::Resolve(listUrl, href.c_str());
            m_log.Verbose(url.Text());
            if (!DownloadMessage(client, url, page))
                return 1;
            taken.insert(id);
            fromPage.insert(id);
        }
        if (fromPage.empty())
            break;
        std::string action;
        BufferString body;
        summary.DeleteRequest(fromPage, action, body);
        // The command belongs to the list page: its action is read against that page's URL.
        if (!client.Post(qv::webmail::Resolve(listUrl, action.c_str()), body, page)) {
            Fail("MakePostRequestFailed!");
            return 1;
        }
        m_log.Verbose(page.UrlText());
        ExitIfCancelled();
        if (!page.LoadInto(summary)) {
            Fail("Can't extract the HTML page!");
            return 1;
        }
    }
    return 0;
}

BOOL PloverSession::DownloadMessage(WebClient& client, const Url& url, HttpPage& page)
{
    if (!client.Get(url, page)) {
        Fail("MakeGetRequestFailed!");
        return FALSE;
    }
    HtmlDocument doc;
    if (!page.LoadInto(doc)) {
        Fail("Can't extract the HTML page!");
        return FALSE;
    }
    MessagePage message;
    message.LoadFrom(doc);
    return qv::webmail::StoreMessagePage(*this, message, client, page.PageUrl());
}
