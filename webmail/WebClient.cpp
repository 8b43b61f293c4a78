#include "webmail/WebClient.h"

#include "webmail/ErrorText.h"
#include "webmail/WebMailBuild.h"

#include <memory>
#include <string>

namespace {

constexpr char kReadFailure[] = "Can't read the page!";

} // namespace

WebClient::WebClient(InternetSession* session)
    : m_session(session)
{
}

void WebClient::LogFailure(const char* text)
{
    DWORD error = GetLastError();
    m_log.Error((qv::webmail::ErrorText(error) + " (" + text + ")").c_str());
    SetLastError(error);
}

void WebClient::SwitchHttp11Off()
{
    DWORD error = GetLastError();
    if (CurrentWebMailBuild().toggleHttp11)
        m_toggle.Disable();
    SetLastError(error);
}

void WebClient::PutHttp11Back()
{
    DWORD error = GetLastError();
    if (CurrentWebMailBuild().toggleHttp11)
        m_toggle.Restore();
    SetLastError(error);
}

BOOL WebClient::Get(const Url& url, HttpPage& page)
{
    static constexpr FailureTexts kTexts{"Can't instantiate HTTP session!", "Can't open the request",
                                         "Can't send the request to the server!"};
    return Fetch(url, nullptr, page, kTexts);
}

BOOL WebClient::Post(const Url& url, const ByteBuffer& body, HttpPage& page)
{
    static constexpr FailureTexts kTexts{"Cannot connect to next url!", "Can't open POST request!",
                                         "Can't send the POST request to the server!"};
    return Fetch(url, &body, page, kTexts);
}

BOOL WebClient::Fetch(const Url& url, const ByteBuffer* body, HttpPage& page, const FailureTexts& texts)
{
    if (!m_session) {
        SetLastError(ERROR_INVALID_HANDLE);
        LogFailure(texts.connect);
        return FALSE;
    }
    if (!url.IsWeb()) {
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        LogFailure(("not a web address: " + std::string(url.Scheme())).c_str());
        return FALSE;
    }
    SwitchHttp11Off();
    HttpConnection connection(*m_session, url);
    if (!connection.IsConnected()) {
        LogFailure(texts.connect);
        PutHttp11Back();
        return FALSE;
    }
    std::unique_ptr<HttpRequest> request;
    if (body)
        request = std::make_unique<HttpPostRequest>(connection, *body);
    else
        request = std::make_unique<HttpGetRequest>(connection);
    request->SetResponseLimit(m_limit);
    return Transfer(*request, url, body ? "POST" : "GET", body ? INTERNET_FLAG_EXISTING_CONNECT : 0, page, texts);
}

BOOL WebClient::Transfer(HttpRequest& request, const Url& url, const char* verb, DWORD flags, HttpPage& page,
                         const FailureTexts& texts)
{
    if (!request.Open(verb, url.ObjectName().c_str(), page.UrlText(), flags)) {
        LogFailure(texts.open);
        PutHttp11Back();
        return FALSE;
    }
    if (!request.Send()) {
        LogFailure(texts.send);
        PutHttp11Back();
        return FALSE;
    }
    PutHttp11Back();
    if (request.StatusClass() != 200) {
        char status[256];
        m_log.Format(4, "Status Code: %u, (%s)", request.StatusCode(), request.StatusText(status, sizeof status));
        return FALSE;
    }
    if (!request.ReadResponse(page)) {
        LogFailure(kReadFailure);
        return FALSE;
    }
    return TRUE;
}
