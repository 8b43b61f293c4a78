// PloverSession: the mailbox page with its counts, the Inbox, the list pages with their delete
// command, and one message.

#include "webmail/plover/PloverSession.h"

#include "webmail/HtmlElements.h"
#include "webmail/PageFlowSteps.h"
#include "webmail/WebUidTracker.h"
#include "webmail/plover/PloverSummaryPage.h"

#include <cctype>
#include <set>
#include <string>

namespace {

constexpr std::string_view kNoMail = "No unread messages found";
constexpr std::string_view kUnreadCount = "You have <b>";
constexpr std::string_view kInboxRow = "Inbox<";
// The service offers no way on from a list page but its delete command.
constexpr const char* kKeepsMail =
    "LeaveOnServer is set: Plover keeps the fetched messages on the service, where the Inbox moves on only "
    "by deleting them; each check reads the first page of the Inbox alone.";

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
    if (UidTracker::ReadLeaveOnServer())
        m_log.Event(kKeepsMail);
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
    return LoadListPage(page, summary);
}

int PloverSession::LoadListPage(const HttpPage& page, PloverSummaryPage& summary)
{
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
    WebUidTracker record;
    record.RecordEachMessage();
    if (!record.Open(Account()->Server(), Account()->User())) {
        SaveMissingError();
        ReportError("Can't read the list of messages already fetched!");
        return 1;
    }
    const bool leave = record.LeaveOnServer();
    std::set<std::string> failed; // messages that could not be fetched in this check
    DWORD firstError = 0;
    int k = 0;
    for (int pages = 1; pages <= kMaxListPages; ++pages) {
        Url listUrl = page.PageUrl();
        // The messages this page's delete command names: those stored by an earlier check that
        // are still listed, and those stored from the page now.
        std::set<std::string> named;
        if (!leave) {
            for (const std::string& id : summary.ListedIds()) {
                if (!id.empty() && record.WasStored(id))
                    named.insert(id);
            }
        }
        std::string href, id;
        for (int r = summary.FirstMessage(href, id); r >= 0; r = summary.NextMessage(href, id, r)) {
            if (!UsableId(id) || record.WasStored(id) || failed.count(id))
                continue;
            ReportMessageProgress(++k, inboxCount);
            Url url = qv::webmail::Resolve(listUrl, href.c_str());
            m_log.Verbose(url.Text());
            if (DownloadMessage(client, url, page)) {
                // Recorded at once: whatever happens before the delete command, the message is
                // never stored again.
                if (!record.MarkStored(id))
                    m_log.Error("Can't record the stored message in the list of messages already fetched!");
                if (!leave)
                    named.insert(id);
                continue;
            }
            // One message that cannot be fetched keeps none of the others from coming.
            ExitIfCancelled();
            m_log.Format(4, "Message %d of %d failed; the next check tries it again.", k, inboxCount);
            if (failed.empty())
                firstError = Error();
            failed.insert(id);
        }
        if (leave || named.empty())
            break;
        int exitCode = DeleteNamed(client, page, summary, listUrl, named, record);
        if (exitCode == 1)
            return 1;
        if (exitCode == 0)
            break;
    }
    if (failed.empty())
        return 0;
    SetError(firstError);
    return 1;
}

bool PloverSession::UsableId(const std::string& id) const
{
    if (UidSet::IsValidId(id))
        return true;
    m_log.Warning("An unread message of the list has no id that can be kept; it is passed over.");
    return false;
}

int PloverSession::DeleteNamed(WebClient& client, HttpPage& page, PloverSummaryPage& summary, const Url& listUrl,
                               const std::set<std::string>& named, WebUidTracker& record)
{
    std::string action;
    BufferString body;
    summary.DeleteRequest(named, action, body);
    // The command belongs to the list page: its action is read against that page's URL.
    if (!client.Post(qv::webmail::Resolve(listUrl, action.c_str()), body, page)) {
        Fail("MakePostRequestFailed!");
        return 1;
    }
    if (LoadListPage(page, summary) == 1)
        return 1;
    // The answer is the next list page: what it no longer lists, the service has deleted.
    bool removed = false;
    for (const std::string& id : named) {
        if (summary.Lists(id))
            continue;
        removed = true;
        if (!record.MarkDeleted(id))
            m_log.Error("Can't record the deleted message in the list of messages already fetched!");
    }
    if (removed)
        return -1;
    m_log.Warning("The service deleted none of the messages named; the list is read no further.");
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
