#pragma once
// OspreySession: the page flow of the Hotmail web-mail service (Osprey). A mail check walks:
//   the start page (the account's server URL) with the log-on form "passwordform";
//   when that form still shows another user: its change-user link and the page its refresh
//   names;
//   the answer to the log-on form and the page its refresh names: the mailbox (a page of any
//   other title fails the check);
//   each page of the list of unread messages (">Next Page</a>"), all read before any message;
//   for each new message: its page, its attachments (with their frame pages) and, unless mail
//   is left on the server, its delete link (followed only after the message was stored).
//
// Each message is recorded in the unique-ID list ("UidList.dat") as soon as it is stored, and
// again once it is deleted on the service: a check that fails or is cancelled half-way never
// makes a later check store a message twice. A message stored by an earlier check but still on
// the service (its deletion failed) is deleted first when mail is not left on the server.

#include "webmail/WebClient.h"
#include "webmail/WebMailEngine.h"
#include "webmail/osprey/OspreyLoginForm.h"
#include "webmail/osprey/OspreyMessageList.h"
#include "webmail/osprey/OspreyMessagePage.h"

#include <set>
#include <string>

class OspreySession : public WebMailEngine {
public:
    BOOL RunTest(ConnectionTest* test) override;
    // ScanSummary.
    BOOL ReadSummary(HttpPage& page, HtmlDocument& doc, WebUidTracker* list) override;
    BOOL CheckPassword(HttpPage& page) override;
    BOOL CheckMail() override;
    BOOL Login(HttpPage& page, MailAccount* account) override;

    // The worker of a mail check: exit code 0 (success) or 1.
    static unsigned CheckThread(void* engine);

    BOOL ChangeUser(HttpPage& page, HtmlDocument& doc, OspreyLoginForm& form);
    BOOL FollowRefresh(WebClient& client, HttpPage& page);
    BOOL ReadMailbox(HttpPage& page, HtmlDocument& doc);
    BOOL ScanSummary(HttpPage& page, HtmlDocument& doc, WebUidTracker* list);
    // record: the list in which the stored and the deleted message are recorded at once (null:
    // none).
    BOOL DownloadMessage(WebClient& client, const Url& url, BOOL leaveOnServer, WebUidTracker* record = nullptr);
    BOOL DeleteMessage(WebClient& client, OspreyMessagePage& message);

    // The mail domain of the service's user addresses (a setting of the build).
    static const char* MailDomain();

    // The most list pages one check reads: a ">Next Page" link that leads back to a page already
    // read also ends the walk, so a service that links its pages in a circle cannot hold a check.
    static constexpr int kMaxListPages = 1000;

private:
    unsigned RunCheck();
    // error code := the thread's last error (12018 when it is 0), then ReportError(text).
    void Fail(const char* text);
    // Fetches a message page into message; FALSE (reported) when it cannot be read.
    BOOL FetchMessagePage(WebClient& client, const Url& url, OspreyMessagePage& message);
    // Adds the message rows of one list page (WebUidTracker::AddListed); FALSE when the list
    // cannot take a message.
    BOOL AddListPage(OspreyMessageList& form, const Url& pageUrl, WebUidTracker& list);
};
