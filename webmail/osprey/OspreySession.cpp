#include "webmail/osprey/OspreySession.h"

#include "webmail/HtmlElements.h"
#include "webmail/PageFlowSteps.h"

#include <string>

#ifndef QV_OSPREY_MAIL_DOMAIN
#error "QV_OSPREY_MAIL_DOMAIN (the mail domain of the service's user addresses) is a setting of the build"
#endif

namespace {

constexpr const char* kCheckToken = "Zantor Osprey Pull";
constexpr const char* kTestToken = "Zantor Osprey Test";
constexpr const char* kUserIdInput = "login";
constexpr std::string_view kMailboxTitle = "Hotmail Mailbox";
constexpr std::string_view kRefusedFirst = "We're Sorry, We Cannot";
constexpr std::string_view kRefusedSecond = "Process Your Request";
constexpr std::string_view kLoginFailed = "Login Failed";

std::string_view Trimmed(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

const char* OspreySession::MailDomain()
{
    return QV_OSPREY_MAIL_DOMAIN;
}

void OspreySession::Fail(const char* text)
{
    qv::webmail::FailWith(*this, text);
}

BOOL OspreySession::CheckMail()
{
    SetResultFlag(0);
    if (!WebMailEngine::CheckMail())
        return FALSE;
    return qv::webmail::RunCheckOnWorker(*this, kCheckToken, "Checking Osprey", &OspreySession::CheckThread);
}

unsigned OspreySession::CheckThread(void* engine)
{
    auto* session = static_cast<OspreySession*>(engine);
    return session && session->Account() ? session->RunCheck() : 1;
}

unsigned OspreySession::RunCheck()
{
    HttpPage page;
    if (!qv::webmail::OpenAndLogOn(*this, page))
        return 1;
    Status("Looking for new Osprey messages.", FALSE);
    HtmlDocument doc;
    if (!page.LoadInto(doc)) {
        SetError(ERROR_INTERNET_ITEM_NOT_FOUND);
        ReportError("Can't extract the HTML page!");
        return 1;
    }
    // Any other page (a notice, a page the service put before the mailbox) means that the
    // check never reached the mail: a failure, not an empty mailbox.
    if (!qv::webmail::EqualsNoCase(Trimmed(doc.Title()), kMailboxTitle)) {
        SetError(ERROR_INTERNET_ITEM_NOT_FOUND);
        ReportError("Can't find the mailbox page!");
        return 1;
    }
    if (!ReadMailbox(page, doc))
        return 1;
    Status("Osprey session complete.", FALSE);
    SetError(0);
    return 0;
}

BOOL OspreySession::Login(HttpPage& page, MailAccount* account)
{
    Status("Logging on to Osprey.", FALSE);
    HtmlDocument doc;
    if (!account || !page.LoadInto(doc)) {
        Fail("Can't extract the login form!");
        return FALSE;
    }
    OspreyLoginForm form;
    if (!OspreyLoginForm::FindIn(doc, form)) {
        SetError(ERROR_INTERNET_ITEM_NOT_FOUND);
        m_log.Error("Can't find the login form!");
        return FALSE;
    }
    if (!form.ShowsUser(account->User(), MailDomain()) && !ChangeUser(page, doc, form)) {
        SaveMissingError();
        ReportError("Cannot change to new Osprey user");
        return FALSE;
    }
    if (!qv::webmail::PostLogOn(*this, form, *account, kUserIdInput, page))
        return FALSE;
    m_log.Verbose("Looking for intermediate login page");
    WebClient client(InternetHandle());
    if (!FollowRefresh(client, page)) {
        Fail("Can't move to summary page!");
        return FALSE;
    }
    return TRUE;
}

BOOL OspreySession::ChangeUser(HttpPage& page, HtmlDocument& doc, OspreyLoginForm& form)
{
    HtmlLinkElement link;
    if (!form.FindChangeUserLink(link))
        return TRUE; // the form is empty and ready for this user
    WebClient client(InternetHandle());
    if (!client.Get(qv::webmail::Resolve(page.PageUrl(), link.Href().c_str()), page) || !FollowRefresh(client, page))
        return FALSE;
    if (!page.LoadInto(doc)) {
        SaveLastError();
        return FALSE;
    }
    if (!OspreyLoginForm::FindIn(doc, form)) {
        SetError(ERROR_INTERNET_ITEM_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL OspreySession::FollowRefresh(WebClient& client, HttpPage& page)
{
    HtmlDocument doc;
    if (!page.LoadInto(doc)) {
        Fail("Can't extract the login redirection URL!");
        return FALSE;
    }
    HtmlMetaTag meta;
    int m = doc.FirstMetaTag(meta);
    while (m >= 0 && !meta.IsRefresh())
        m = doc.NextMetaTag(meta, m);
    if (m < 0) {
        Fail("Can't redirect to next page!");
        return FALSE;
    }
    m_log.Verbose("Got the meta tag");
    std::string target;
    if (!meta.RefreshUrl(&target) || Trimmed(target).empty()) {
        Fail("Can't find the redirection URL!");
        return FALSE;
    }
    // A refresh may name its page relative to the page that holds it, as a browser reads it.
    if (!client.Get(qv::webmail::Resolve(page.PageUrl(), std::string(Trimmed(target)).c_str()), page)) {
        Fail("Cannot get the mail summary page!");
        return FALSE;
    }
    return TRUE;
}

BOOL OspreySession::CheckPassword(HttpPage& page)
{
    HtmlDocument doc;
    HtmlTableElement table;
    HtmlRowElement row;
    if (!page.LoadInto(doc) || doc.FirstTable(table) < 0)
        return TRUE;
    int r = table.FirstRow(row);
    if (r < 0)
        return TRUE;
    std::string_view first = row.View();
    std::size_t sorry = first.find(kRefusedFirst);
    if (sorry == std::string_view::npos || first.find(kRefusedSecond, sorry + kRefusedFirst.size()) == std::string_view::npos)
        return TRUE;
    for (r = table.NextRow(row, r); r >= 0; r = table.NextRow(row, r)) {
        if (row.View().find(kLoginFailed) != std::string_view::npos)
            return FALSE;
    }
    return TRUE;
}

BOOL OspreySession::RunTest(ConnectionTest* test)
{
    return qv::webmail::RunLogOnTest(*this, test, kTestToken);
}
