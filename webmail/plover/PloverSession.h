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
// The service keeps no unique-ID list here: what marks a message as taken is its removal by the
// delete command, which names only messages that were stored. The walk ends at a list page
// without an unread message that this check has not taken already, so a service that does not
// remove what it is told to cannot make the check fetch a message twice or run on for ever.

#include "webmail/MessagePage.h"
#include "webmail/WebClient.h"
#include "webmail/WebMailEngine.h"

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
    int TakeListPages(WebClient& client, HttpPage& page, PloverSummaryPage& summary, int inboxCount);
    // error code := the thread's last error (12018 when it is 0), then ReportError(text).
    void Fail(const char* text);
    unsigned NoMessages();
};
