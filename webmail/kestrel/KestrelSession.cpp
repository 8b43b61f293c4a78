#include "webmail/kestrel/KestrelSession.h"

#include "webmail/HtmlElements.h"
#include "webmail/WorkerThread.h"
#include "webmail/kestrel/StartPageLoginForm.h"

#include <string>

namespace {

constexpr const char* kCheckToken = "Zantor Kestrel Pull";
constexpr const char* kTestToken = "Zantor Kestrel Test";
constexpr std::string_view kMailboxTitle = "Yahoo! Mail";
constexpr std::string_view kLoginAction = "/config/login";
constexpr const char* kUserIdInput = "login";
constexpr const char* kMailFrame = "wmailmain";

} // namespace

Url KestrelSession::Resolve(const Url& base, const char* href)
{
    Url url = base;
    url.Combine(href, ICU_NO_ENCODE);
    return url;
}

void KestrelSession::Fail(const char* text)
{
    SaveMissingError();
    ReportError(text);
}

BOOL KestrelSession::CheckMail()
{
    if (!WebMailEngine::CheckMail())
        return FALSE;
    if (!AcquireInternet(kCheckToken)) {
        SaveMissingError();
        return FALSE;
    }
    Status("Checking Kestrel! mail", FALSE);
    auto worker = StartThread(&KestrelSession::CheckThread, this);
    if (!worker)
        SaveMissingError();
    BOOL result = WaitForThread(std::move(worker));
    ReleaseInternet(FALSE);
    return result;
}

unsigned KestrelSession::CheckThread(void* engine)
{
    auto* session = static_cast<KestrelSession*>(engine);
    return session && session->Account() ? session->RunCheck() : 1;
}

unsigned KestrelSession::RunCheck()
{
    HttpPage page;
    if (!OpenPage(Account()->Server(), page))
        return 1;
    ExitIfCancelled();
    if (!Login(page, Account()))
        return 1;
    ExitIfCancelled();
    Status("Looking for new Kestrel! messages.", FALSE);
    m_log.Verbose(page.FileName().c_str());
    if (!FindMailFrame(page))
        return 1;
    m_log.Verbose(page.FileName().c_str());
    ExitIfCancelled();
    HtmlDocument doc;
    if (!page.LoadInto(doc)) {
        Fail("Can't read the summary page!");
        return 1;
    }
    if (!ReadInbox(page, doc))
        return 1;
    Status("Kestrel session complete.", FALSE);
    return 0;
}

BOOL KestrelSession::Login(HttpPage& page, MailAccount* account)
{
    Status("Logging on to Kestrel! Mail.", FALSE);
    HtmlDocument doc;
    if (!account || !page.LoadInto(doc)) {
        Fail("Can't find the login form!");
        return FALSE;
    }
    std::string_view title = doc.Title();
    title.remove_prefix(std::min(title.find_first_not_of("\r\n"), title.size()));
    if (title.starts_with(kMailboxTitle))
        return TRUE; // already logged on: the start page is the mailbox
    StartPageLoginForm form;
    int found = doc.FirstForm(form);
    while (found >= 0 && form.Action().find(kLoginAction) == std::string::npos)
        found = doc.NextForm(form, found);
    if (found < 0) {
        SetError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        ReportError("Can't find the login form!");
        return FALSE;
    }
    form.SetCredentials(account->Password(), account->User(), kUserIdInput);
    BufferString body;
    form.BuildBody(body);
    Url action = Resolve(page.PageUrl(), form.Action().c_str());
    if (page.PageUrl().IsSecure() && !action.IsSecure()) {
        // The password never leaves a secure log-on page in clear text.
        SetError(ERROR_INTERNET_POST_IS_NON_SECURE);
        ReportError("Cannot make login request!");
        return FALSE;
    }
    WebClient client(InternetHandle());
    if (!client.Post(action, body, page)) {
        Fail("Cannot make login request!");
        return FALSE;
    }
    if (!CheckPassword(page)) {
        SetError(ERROR_INTERNET_LOGIN_FAILURE);
        ReportError("Login failed!");
        return FALSE;
    }
    return TRUE;
}

BOOL KestrelSession::CheckPassword(HttpPage& page)
{
    std::string_view text = page.Body().View();
    for (std::size_t at = text.find("Invalid "); at != std::string_view::npos; at = text.find("Invalid ", at + 1)) {
        if (qv::webmail::StartsWithNoCase(text.substr(at), "Invalid password"))
            return FALSE;
    }
    return TRUE;
}

BOOL KestrelSession::FindMailFrame(HttpPage& page)
{
    HtmlDocument doc;
    if (!page.LoadInto(doc)) {
        SetError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        ReportError("Can't extract the summary page!");
        return FALSE;
    }
    HtmlFramesetElement frameset;
    if (doc.FirstFrameset(frameset) < 0)
        return TRUE; // the page itself holds the mailbox
    HtmlFrameTag frame;
    int f = frameset.FirstFrame(frame);
    while (f >= 0 && !qv::webmail::EqualsNoCase(frame.Name(), kMailFrame))
        f = frameset.NextFrame(frame, f);
    if (f < 0) {
        Fail("Can't find the right frame!");
        return FALSE;
    }
    m_log.Verbose(page.UrlText());
    Url source = Resolve(page.PageUrl(), frame.Source().c_str());
    m_log.Verbose(source.Text());
    WebClient client(InternetHandle());
    if (!client.Get(source, page)) {
        Fail("Cannot download the summary frame!");
        return FALSE;
    }
    return TRUE;
}

BOOL KestrelSession::RunTest(ConnectionTest* test)
{
    test->stage = TestStageNotConnected;
    SetError(0);
    m_log.Verbose("Inside RunTest method");
    if (!SetAccount(test->server, test->user, test->password, 0) || !AcquireInternet(kTestToken))
        return FALSE;
    HttpPage page;
    if (!OpenPage(Account()->Server(), page)) {
        ReleaseInternet(FALSE);
        return FALSE;
    }
    test->stage = TestStageConnected;
    if (!Login(page, Account())) {
        ReleaseInternet(FALSE);
        return FALSE;
    }
    test->stage = TestStageDone;
    ReleaseInternet(FALSE);
    SetError(0);
    return TRUE;
}
