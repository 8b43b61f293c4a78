#include "webmail/kestrel/KestrelSession.h"

#include "webmail/HtmlElements.h"
#include "webmail/PageFlowSteps.h"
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

void KestrelSession::Fail(const char* text)
{
    qv::webmail::FailWith(*this, text);
}

BOOL KestrelSession::CheckMail()
{
    if (!WebMailEngine::CheckMail())
        return FALSE;
    return qv::webmail::RunCheckOnWorker(*this, kCheckToken, "Checking Kestrel! mail", &KestrelSession::CheckThread);
}

unsigned KestrelSession::CheckThread(void* engine)
{
    auto* session = static_cast<KestrelSession*>(engine);
    return session && session->Account() ? session->RunCheck() : 1;
}

unsigned KestrelSession::RunCheck()
{
    HttpPage page;
    if (!qv::webmail::OpenAndLogOn(*this, page))
        return 1;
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
    return qv::webmail::PostLogOn(*this, form, *account, kUserIdInput, page);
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
    return qv::webmail::FollowMailFrame(*this, page, kMailFrame, ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
}

BOOL KestrelSession::RunTest(ConnectionTest* test)
{
    return qv::webmail::RunLogOnTest(*this, test, kTestToken);
}
