#include "webmail/plover/PloverSession.h"

#include "webmail/HtmlElements.h"
#include "webmail/HtmlLoginForm.h"
#include "webmail/PageFlowSteps.h"

#include <string>

namespace {

constexpr const char* kCheckToken = "Zantor Plover Pull";
constexpr const char* kTestToken = "Zantor Plover Test";
constexpr const char* kLoginFormName = "formLogin";
constexpr const char* kUserIdInput = "login";
constexpr std::string_view kWrongPassword = "The password you entered is incorrect for the account ";
constexpr const char* kMailFrame = "wmailMain";

} // namespace

void PloverSession::Fail(const char* text)
{
    qv::webmail::FailWith(*this, text);
}

BOOL PloverSession::CheckMail()
{
    if (!WebMailEngine::CheckMail())
        return FALSE;
    return qv::webmail::RunCheckOnWorker(*this, kCheckToken, "Checking Plover", &PloverSession::CheckThread);
}

unsigned PloverSession::CheckThread(void* engine)
{
    auto* session = static_cast<PloverSession*>(engine);
    return session && session->Account() ? session->RunCheck() : 1;
}

BOOL PloverSession::Login(HttpPage& page, MailAccount* account)
{
    Status("Logging on to Plover.", FALSE);
    HtmlDocument doc;
    if (!account || !page.LoadInto(doc)) {
        Fail("Can't find the login form!");
        return FALSE;
    }
    // The log-on form by its name: the page's other forms (a search, for one) get no password.
    HtmlLoginForm form;
    int f = doc.FirstForm(form);
    while (f >= 0 && !qv::webmail::EqualsNoCase(form.Name(), kLoginFormName))
        f = doc.NextForm(form, f);
    if (f < 0) {
        SetError(ERROR_INTERNET_ITEM_NOT_FOUND);
        ReportError("Can't find the login form!");
        return FALSE;
    }
    return qv::webmail::PostLogOn(*this, form, *account, kUserIdInput, page);
}

BOOL PloverSession::CheckPassword(HttpPage& page)
{
    return page.Body().View().find(kWrongPassword) == std::string_view::npos;
}

BOOL PloverSession::FindMailFrame(HttpPage& page)
{
    return qv::webmail::FollowMailFrame(*this, page, kMailFrame, ERROR_INTERNET_ITEM_NOT_FOUND);
}

BOOL PloverSession::RunTest(ConnectionTest* test)
{
    return qv::webmail::RunLogOnTest(*this, test, kTestToken);
}
