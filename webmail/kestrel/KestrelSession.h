#pragma once
// KestrelSession: the page flow of the Yahoo web-mail service (Kestrel). A mail check walks:
//   the start page (the account's server URL);
//   the answer to the log-on form (unless the start page is already the mailbox);
//   the mailbox frame "wmailmain" (when the page is a frameset);
//   the Inbox, and each further page of the message list ("Next");
//   for each new message: its page, its attachments and, unless mail is left on the server,
//   the answer to its delete form (posted only after the message was stored).
// The start page, the log-on answer, the frame and the Inbox go into one page object, so each is
// the referrer of the next.
//
// Each message is recorded in "UidList.dat" as soon as it is stored, and again once the service
// has deleted it, so a check that fails or is cancelled never makes a later check store a message
// twice; the list of the messages on the service is recorded after a complete check. A check
// that finds nothing to do leaves "UidList.dat" as it was.

#include "webmail/MessagePage.h"
#include "webmail/WebClient.h"
#include "webmail/WebMailEngine.h"

class KestrelSession : public WebMailEngine {
public:
    BOOL RunTest(ConnectionTest* test) override;
    BOOL ReadSummary(HttpPage& page, HtmlDocument& doc, WebUidTracker* list) override;
    BOOL CheckPassword(HttpPage& page) override;
    BOOL CheckMail() override;
    BOOL Login(HttpPage& page, MailAccount* account) override;

    // The worker of a mail check: exit code 0 (success) or 1.
    static unsigned CheckThread(void* engine);

    BOOL FindMailFrame(HttpPage& page);
    BOOL ReadInbox(HttpPage& page, HtmlDocument& doc);
    // record, when given, gets the message (its CurrentId) marked as stored, and as deleted once
    // the service has deleted it.
    BOOL DownloadMessage(WebClient& client, const Url& url, HttpPage& listPage, BOOL leaveOnServer,
                         WebUidTracker* record = nullptr);
    BOOL DeleteMessage(WebClient& client, const char* pageUrl, MessagePage& message);

    // The most list pages one check reads: a "Next" link that leads back to a page already read
    // also ends the walk, so a service that links its pages in a circle cannot hold a check.
    static constexpr int kMaxListPages = 1000;

private:
    unsigned RunCheck();
    // error code := the thread's last error (12018 when it is 0), then ReportError(text).
    void Fail(const char* text);
    BOOL FetchInbox(WebClient& client, HttpPage& page, HtmlDocument& doc);
    // Fetches the page of a message that an earlier check stored (the list page as referrer)
    // and posts its delete form.
    BOOL DeleteStoredMessage(WebClient& client, const Url& url, HttpPage& listPage);
    // Fetches a message page (the list page as referrer) into page and reads it into message.
    BOOL FetchMessagePage(WebClient& client, const Url& url, HttpPage& listPage, HttpPage& page, MessagePage& message);
};
