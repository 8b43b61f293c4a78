#include "platform/inet/InetRequest.h"

#include "platform/inet/UrlParts.h"

#include <cctype>

namespace qv::inet {

namespace {

// The most redirections followed for one request; a browser gives up about here too.
constexpr long kMaxRedirections = 20;

bool HasHeader(std::string_view headers, std::string_view name)
{
    std::size_t pos = 0;
    while (pos < headers.size()) {
        std::size_t end = headers.find('\n', pos);
        std::string_view line = headers.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (line.size() > name.size() && line[name.size()] == ':') {
            bool same = true;
            for (std::size_t i = 0; i < name.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(line[i])) == std::tolower(static_cast<unsigned char>(name[i]));
            if (same)
                return true;
        }
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return false;
}

std::string Bracketed(const std::string& host)
{
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

} // namespace

InetRequest::InetRequest(std::shared_ptr<InetConnection> connection, RequestSpec spec)
    : InetHandle(HandleKind::Request, std::move(connection)), m_spec(std::move(spec))
{
}

DWORD InetRequest::BuildUrl(const InetConnection& connection, bool secure, std::string_view objectName, std::string* url)
{
    std::string target = RequestTarget(objectName);
    std::size_t question = target.find('?');
    CURLU* u = curl_url();
    if (!u)
        return ERROR_NOT_ENOUGH_MEMORY;
    CURLUcode rc = curl_url_set(u, CURLUPART_SCHEME, secure ? "https" : "http", 0);
    if (!rc)
        rc = curl_url_set(u, CURLUPART_HOST, Bracketed(connection.Host()).c_str(), 0);
    if (!rc && connection.Port() != INTERNET_INVALID_PORT_NUMBER)
        rc = curl_url_set(u, CURLUPART_PORT, std::to_string(connection.Port()).c_str(), 0);
    if (!rc)
        rc = curl_url_set(u, CURLUPART_PATH, target.substr(0, question).c_str(), 0);
    if (!rc && question != std::string::npos)
        rc = curl_url_set(u, CURLUPART_QUERY, target.substr(question + 1).c_str(), 0);
    char* text = nullptr;
    if (!rc)
        rc = curl_url_get(u, CURLUPART_URL, &text, CURLU_NO_DEFAULT_PORT);
    if (!rc)
        *url = text;
    curl_free(text);
    curl_url_cleanup(u);
    return rc ? ERROR_INTERNET_INVALID_URL : 0;
}

curl_slist* InetRequest::HeaderList(std::string_view headers, std::string_view body) const
{
    curl_slist* list = nullptr;
    std::size_t pos = 0;
    while (pos < headers.size()) {
        std::size_t end = headers.find('\n', pos);
        std::string line(headers.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            list = curl_slist_append(list, line.c_str());
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    // A browser of the time neither waits for "100 Continue" nor sends a type of its own for a
    // body; an empty value keeps libcurl from adding its own header.
    list = curl_slist_append(list, "Expect:");
    if ((!body.empty() || m_spec.verb == "POST") && !HasHeader(headers, "Content-Type"))
        list = curl_slist_append(list, "Content-Type:");
    if (!HasHeader(headers, "Accept"))
        list = curl_slist_append(list, m_spec.accept.empty() ? "Accept:" : ("Accept: " + m_spec.accept).c_str());
    return list;
}

void InetRequest::SetMethod(CURL* easy, std::string_view body) const
{
    if (m_spec.verb == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        return;
    }
    if (m_spec.verb == "GET" && body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (m_spec.verb == "POST")
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    else
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_spec.verb.c_str());
    if (m_spec.verb == "POST" || !body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.data());
    }
}

void InetRequest::Configure(HttpTransfer& transfer, std::string_view headers, std::string_view body) const
{
    CURL* easy = transfer.Easy();
    bool follow = !(m_spec.flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
    curl_easy_setopt(easy, CURLOPT_URL, m_spec.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirections);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, m_spec.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!m_spec.referrer.empty())
        curl_easy_setopt(easy, CURLOPT_REFERER, m_spec.referrer.c_str());
    const InetConnection& connection = Connection();
    if (!connection.User().empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, connection.User().c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, connection.Password().c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    }
    connection.Session().ApplyTo(easy, !(m_spec.flags & INTERNET_FLAG_NO_COOKIES));
    SetMethod(easy, body);
    transfer.SetHeaderList(HeaderList(headers, body));
    transfer.SetFollowsRedirects(follow);
}

DWORD InetRequest::Send(std::string_view headers, std::string_view body)
{
    auto transfer = std::make_shared<HttpTransfer>();
    if (!transfer->Valid())
        return ERROR_NOT_ENOUGH_MEMORY;
    Configure(*transfer, headers, body);
    {
        std::lock_guard lock(m_mutex);
        m_transfer = transfer;
    }
    // Checked after the transfer is published: a close from now on reaches it through
    // OnCancel, and one that came before is seen here.
    if (Cancelled())
        return ERROR_INTERNET_OPERATION_CANCELLED;
    return transfer->Start(GetTimeouts());
}

DWORD InetRequest::Read(void* buffer, DWORD size, DWORD* read)
{
    *read = 0;
    std::shared_ptr<HttpTransfer> transfer = Current();
    if (!transfer || !transfer->HeadersDone())
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    return transfer->Read(static_cast<char*>(buffer), size, read, GetTimeouts());
}

DWORD InetRequest::QueryInfo(DWORD level, void* buffer, DWORD* length, DWORD* index)
{
    std::shared_ptr<HttpTransfer> transfer = Current();
    if (!transfer || !transfer->HeadersDone())
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    return QueryResponse(transfer->Headers(), level, buffer, length, index);
}

std::string InetRequest::Url() const
{
    std::shared_ptr<HttpTransfer> transfer = Current();
    std::string url = transfer ? transfer->EffectiveUrl() : std::string();
    return url.empty() ? m_spec.url : url;
}

bool InetRequest::Secure() const
{
    return Url().compare(0, 6, "https:") == 0;
}

std::string InetRequest::ErrorText() const
{
    std::shared_ptr<HttpTransfer> transfer = Current();
    return transfer ? transfer->ErrorText() : std::string();
}

void InetRequest::OnCancel()
{
    if (std::shared_ptr<HttpTransfer> transfer = Current())
        transfer->Cancel();
}

std::shared_ptr<HttpTransfer> InetRequest::Current() const
{
    std::lock_guard lock(m_mutex);
    return m_transfer;
}

} // namespace qv::inet
