#pragma once
// Steps that the services' page flows take the same way: the frame of a mail check (the
// session, the worker and the wait for it), the connection test, the mailbox frame of a
// frameset page, and links read against the page they stand on.

#include "webmail/HtmlLoginForm.h"
#include "webmail/HttpPage.h"
#include "webmail/MessagePage.h"
#include "webmail/Url.h"
#include "webmail/WebMailEngine.h"

namespace qv::webmail {

// href resolved against base (ICU_NO_ENCODE), as a browser reads a link of the page at base.
Url Resolve(const Url& base, const char* href);

// error code := the thread's last error (12018 when it is 0), then engine.ReportError(text).
void FailWith(WebMailEngine& engine, const char* text);

// What follows the base check (WebMailEngine::CheckMail): the session made with token, the
// status text, procedure(&engine) on a worker thread and the wait for it, the session released.
BOOL RunCheckOnWorker(WebMailEngine& engine, const char* token, const char* status,
                      WebMailEngine::ThreadProcedure procedure);

// A connection test on the calling thread: the test's account (user id 0), the session made
// with token, the start page (stage 1) and engine.Login (stage 4, error 0, TRUE).
BOOL RunLogOnTest(WebMailEngine& engine, ConnectionTest* test, const char* token);

// The start page (the account's server URL) into page and the log-on from it (engine.Login),
// with a cancel check after each. FALSE when either fails (reported by them).
BOOL OpenAndLogOn(WebMailEngine& engine, HttpPage& page);

// Fills form with the account's user id (into the text input userIdInput) and password, posts
// its body to its action (read against page's URL) into page, and asks engine.CheckPassword.
// The password goes only where the log-on page may send it (Url::MayReceiveLogOn: its own site
// or its domain, never from https to http), and the posted body is wiped. FALSE, reported:
// "Cannot make login request!", or "Login failed!" with ERROR_INTERNET_LOGIN_FAILURE.
BOOL PostLogOn(WebMailEngine& engine, HtmlLoginForm& form, const MailAccount& account, const char* userIdInput,
               HttpPage& page);

// Writes a message page of the framework's layout as a message file (header block, text,
// each attachment fetched with client against pageUrl) and stores it (engine.StoreMessage).
// FALSE, reported where a step has a text, when any step fails; the file is then deleted.
BOOL StoreMessagePage(WebMailEngine& engine, MessagePage& message, WebClient& client, const Url& pageUrl);

// When page is a frameset, fetches its frame named frameName (without case) into page; a page
// without a frameset holds the mailbox itself. FALSE, reported, when it cannot; a page that
// cannot be read as HTML sets the error code unreadablePageError (the services differ in it).
BOOL FollowMailFrame(WebMailEngine& engine, HttpPage& page, const char* frameName, DWORD unreadablePageError);

} // namespace qv::webmail
