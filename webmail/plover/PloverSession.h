#pragma once
// PloverSession: the page flow of the Plover web-mail service. A mail check walks, with one
// page object:
//   the start page (the account's server URL) and the answer to its log-on form;
//   the mailbox frame "wmailMain" (when the answer is a frameset), which tells the number of
//   unread messages and links the Inbox;
//   the Inbox, and for each list page its unread messages (each message page and its
//   attachments) and then the list's delete command for the messages stored from that page,
//   whose answer is the next list page.
//
// Each message is recorded in the unique-ID list ("UidList.dat") by its "Mid" as soon as it is
// stored, and a recorded message is never stored again: a check that fails or is cancelled before
// the delete command never makes a later check store (and print) it twice. The delete command
// names the messages stored from the page and, with LeaveOnServer 0, those of an earlier check
// still listed; a message is recorded as deleted once the answer no longer lists it.
//
// With LeaveOnServer set no delete command is sent. Since the service's list moves on only by its
// delete command, such a check reads the Inbox's first list page alone; it says so in the log.
//
// A message that cannot be fetched is logged and passed over for the rest of the check (the next
// check tries it again); the others are fetched, and the check then fails with the first
// failure's error. The walk ends at a list page that gives nothing to delete, or whose answer
// still lists every message it named (a service that does not delete cannot hold a check).

#include "webmail/MessagePage.h"
#include "webmail/WebClient.h"
#include "webmail/WebMailEngine.h"
#include "webmail/WebUidTracker.h"

#include <set>
#include <string>

class PloverSummaryPage;

class PloverSession : public WebMailEngine {
public:
    BOOL RunTest(ConnectionTest* test) override;
    BOOL CheckPassword(HttpPage& page) override;
    BOOL CheckMail() override;
    BOOL Login(HttpPage& page, MailAccount* account) override;

    // The worker of a mail check: exit code 0 (success) or 1.
    static unsigned CheckThread(void* engine);

    BOOL FindMailFrame(HttpPage& page);
    BOOL DownloadMessage(WebClient& client, const Url& url, HttpPage& page);

    // The number right after "You have <b>" in text (0 without digits).
    static int UnreadCount(std::string_view text);
    // The number that begins the first line of text after a line feed that a digit follows; -1
    // without one.
    static int LineCount(std::string_view text);

    // The most list pages one check reads.
    static constexpr int kMaxListPages = 1000;

private:
    unsigned RunCheck();
    // Steps of RunCheck; each answers its exit code, or -1 to go on.
    int ReadMailbox(HttpPage& page, Url& inbox, int& inboxCount);
    int OpenInbox(WebClient& client, HttpPage& page, const Url& inbox, PloverSummaryPage& summary);
    // Loads a list page that page received into summary (1 when it is no page, else -1).
    int LoadListPage(const HttpPage& page, PloverSummaryPage& summary);
    int TakeListPages(WebClient& client, HttpPage& page, PloverSummaryPage& summary, int inboxCount);
    // Sends the list page's delete command for the named messages and loads its answer, the
    // next list page, into summary; records as deleted the named messages that it no longer
    // lists. 1: failed (reported); 0: the service deleted none of them, read no further; -1: go on.
    int DeleteNamed(WebClient& client, HttpPage& page, PloverSummaryPage& summary, const Url& listUrl,
                    const std::set<std::string>& named, WebUidTracker& record);
    // A message id that can be recorded; another is logged.
    bool UsableId(const std::string& id) const;
    // error code := the thread's last error (12018 when it is 0), then ReportError(text).
    void Fail(const char* text);
    unsigned NoMessages();
};
