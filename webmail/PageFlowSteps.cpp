#include "webmail/PageFlowSteps.h"

#include "webmail/HtmlElements.h"
#include "webmail/WebClient.h"
#include "webmail/WorkerThread.h"

namespace qv::webmail {

Url Resolve(const Url& base, const char* href)
{
    Url url = base;
    url.Combine(href, ICU_NO_ENCODE);
    return url;
}

void FailWith(WebMailEngine& engine, const char* text)
{
    engine.SaveMissingError();
    engine.ReportError(text);
}

BOOL RunCheckOnWorker(WebMailEngine& engine, const char* token, const char* status,
                      WebMailEngine::ThreadProcedure procedure)
{
    if (!engine.AcquireInternet(token)) {
        engine.SaveMissingError();
        return FALSE;
    }
    engine.Status(status, FALSE);
    auto worker = engine.StartThread(procedure, &engine);
    if (!worker)
        engine.SaveMissingError();
    BOOL result = engine.WaitForThread(std::move(worker));
    engine.ReleaseInternet(FALSE);
    return result;
}

BOOL RunLogOnTest(WebMailEngine& engine, ConnectionTest* test, const char* token)
{
    test->stage = TestStageNotConnected;
    engine.SetError(0);
    ComponentLog().Verbose("Inside RunTest method");
    if (!engine.SetAccount(test->server, test->user, test->password, 0) || !engine.AcquireInternet(token))
        return FALSE;
    HttpPage page;
    if (!engine.OpenPage(engine.Account()->Server(), page)) {
        engine.ReleaseInternet(FALSE);
        return FALSE;
    }
    test->stage = TestStageConnected;
    if (!engine.Login(page, engine.Account())) {
        engine.ReleaseInternet(FALSE);
        return FALSE;
    }
    engine.ReleaseInternet(FALSE);
    test->stage = TestStageDone;
    engine.SetError(0);
    return TRUE;
}

BOOL OpenAndLogOn(WebMailEngine& engine, HttpPage& page)
{
    if (!engine.Account() || !engine.OpenPage(engine.Account()->Server(), page))
        return FALSE;
    engine.ExitIfCancelled();
    if (!engine.Login(page, engine.Account()))
        return FALSE;
    engine.ExitIfCancelled();
    return TRUE;
}

BOOL PostLogOn(WebMailEngine& engine, HtmlLoginForm& form, const MailAccount& account, const char* userIdInput,
               HttpPage& page)
{
    form.SetCredentials(account.Password(), account.User(), userIdInput);
    BufferString body;
    form.BuildBody(body);
    Url action = Resolve(page.PageUrl(), form.Action().c_str());
    if (!page.PageUrl().MayReceiveLogOn(action)) {
        body.Truncate(0);
        bool downgrade = page.PageUrl().IsSecure() && !action.IsSecure();
        ComponentLog().Error(downgrade ? "The log-on form would send the password over an unsecured connection."
                                       : "The log-on form would send the password to another site.");
        engine.SetError(downgrade ? ERROR_INTERNET_POST_IS_NON_SECURE : ERROR_INTERNET_FAILED_DUETOSECURITYCHECK);
        engine.ReportError("Cannot make login request!");
        return FALSE;
    }
    WebClient client(engine.InternetHandle());
    BOOL posted = client.Post(action, body, page);
    body.Truncate(0); // the body holds the password
    if (!posted) {
        FailWith(engine, "Cannot make login request!");
        return FALSE;
    }
    if (!engine.CheckPassword(page)) {
        engine.SetError(ERROR_INTERNET_LOGIN_FAILURE);
        engine.ReportError("Login failed!");
        return FALSE;
    }
    return TRUE;
}

BOOL StoreMessagePage(WebMailEngine& engine, MessagePage& message, WebClient& client, const Url& pageUrl)
{
    if (!message.HasContent() || !message.WriteHeaderBlock() || !message.WriteHtmlPart()) {
        engine.SaveMissingError();
        return FALSE;
    }
    int count = message.AttachmentCount();
    for (int i = 0; i < count; ++i) {
        engine.ReportAttachmentProgress(i + 1, count);
        if (!message.DownloadAttachment(i, client, pageUrl)) {
            FailWith(engine, message.FailureText() ? message.FailureText() : "Can't write the attachment!");
            return FALSE;
        }
    }
    if (!message.FinishMessage()) {
        engine.SaveMissingError();
        return FALSE;
    }
    ComponentLog().Verbose(message.FilePath());
    return engine.StoreMessage(message.FilePath());
}

BOOL FollowMailFrame(WebMailEngine& engine, HttpPage& page, const char* frameName, DWORD unreadablePageError)
{
    HtmlDocument doc;
    if (!page.LoadInto(doc)) {
        engine.SetError(unreadablePageError);
        engine.ReportError("Can't extract the summary page!");
        return FALSE;
    }
    HtmlFramesetElement frameset;
    if (doc.FirstFrameset(frameset) < 0)
        return TRUE; // the page itself holds the mailbox
    HtmlFrameTag frame;
    int f = frameset.FirstFrame(frame);
    while (f >= 0 && !EqualsNoCase(frame.Name(), frameName))
        f = frameset.NextFrame(frame, f);
    if (f < 0) {
        FailWith(engine, "Can't find the right frame!");
        return FALSE;
    }
    ComponentLog log;
    log.Verbose(page.UrlText());
    Url source = Resolve(page.PageUrl(), frame.Source().c_str());
    log.Verbose(source.Text());
    WebClient client(engine.InternetHandle());
    if (!client.Get(source, page)) {
        FailWith(engine, "Cannot download the summary frame!");
        return FALSE;
    }
    return TRUE;
}

} // namespace qv::webmail
