#include "webmail/HttpRequest.h"

#include "webmail/WebMailBuild.h"

#include <string>
#include <vector>

namespace {

constexpr DWORD kReadBlock = 8192;

// The Content-Type as the build keeps it.
std::string PageContentType(std::string type)
{
    if (CurrentWebMailBuild().keepContentTypeParameters)
        return type;
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.pop_back();
    return type;
}

} // namespace

HttpRequest::HttpRequest(HttpConnection& connection)
    : m_connect(connection.Handle())
    , m_secure(connection.IsSecure())
{
}

HttpRequest::~HttpRequest()
{
    if (!m_request)
        return;
    DWORD error = GetLastError();
    InternetCloseHandle(m_request);
    SetLastError(error);
}

BOOL HttpRequest::Open(const char* verb, const char* objectName, const char* referrer, DWORD flags)
{
    const char* acceptTypes[] = {"*/*", nullptr};
    DWORD all = INTERNET_FLAG_RELOAD | flags | (m_secure ? INTERNET_FLAG_SECURE : 0);
    m_request = HttpOpenRequestA(m_connect, verb, objectName, "HTTP/1.0", referrer && *referrer ? referrer : nullptr,
                                 acceptTypes, all, 0);
    return m_request != nullptr;
}

DWORD HttpRequest::StatusCode() const
{
    DWORD code = 0, size = sizeof code;
    if (!m_request || !HttpQueryInfoA(m_request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr))
        return 0;
    return code;
}

int HttpRequest::StatusClassOf(DWORD code)
{
    if (code == 0)
        return 0;
    if (code >= 100 && code < 600)
        return static_cast<int>(code / 100 * 100);
    return 10000;
}

const char* HttpRequest::StatusText(char* buffer, DWORD size) const
{
    if (!buffer || size == 0)
        return "";
    buffer[0] = '\0';
    DWORD length = size;
    if (!m_request || !HttpQueryInfoA(m_request, HTTP_QUERY_STATUS_TEXT, buffer, &length, nullptr))
        buffer[0] = '\0';
    return buffer;
}

std::string HttpRequest::QueryTextOption(DWORD option)
{
    DWORD size = 0;
    InternetQueryOptionA(m_request, option, nullptr, &size);
    std::vector<char> text(size + 1, '\0');
    size = static_cast<DWORD>(text.size());
    if (InternetQueryOptionA(m_request, option, text.data(), &size))
        return std::string(text.data(), size);
    DWORD error = GetLastError();
    if (error != ERROR_INTERNET_INCORRECT_HANDLE_TYPE)
        m_log.Format(4, "Cannot query internet option %x. Error code: %u", option, error);
    SetLastError(error);
    return {};
}

BOOL HttpRequest::ReadResponse(HttpPage& page)
{
    ByteBuffer body;
    std::vector<char> block(kReadBlock);
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(m_request, block.data(), kReadBlock, &read)) {
            // A body cut short (a dropped connection, a cancel) is no page: a part of an
            // attachment must never be stored as the whole of it.
            DWORD error = GetLastError();
            m_log.Format(1, "Error: %d", static_cast<int>(error));
            m_log.Error("Can't read the file!");
            SetLastError(error);
            return FALSE;
        }
        if (read == 0)
            break;
        if (static_cast<std::size_t>(body.Length()) + read > m_limit || !body.Append(block.data(), static_cast<int>(read))) {
            m_log.Format(4, "The page is larger than %zu bytes!", m_limit);
            SetLastError(ERROR_FILE_TOO_LARGE);
            return FALSE;
        }
    }
    std::string fileName = QueryTextOption(INTERNET_OPTION_DATAFILE_NAME);
    if (fileName.empty() && body.Length() > 0)
        DebugWritePage(body);
    DWORD error = GetLastError();
    std::string url = QueryTextOption(INTERNET_OPTION_URL);
    m_log.Verbose(url.c_str());
    SetLastError(error);
    if (!page.Set(body.Data(), body.Length(), url.c_str(), fileName.c_str())) {
        m_log.Error("Can't read the file!");
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL HttpGetRequest::Send()
{
    return HttpSendRequestA(Handle(), nullptr, 0, nullptr, 0);
}

BOOL HttpGetRequest::ReadResponse(HttpPage& page)
{
    if (!HttpRequest::ReadResponse(page))
        return FALSE;
    DWORD error = GetLastError();
    char type[256] = {};
    DWORD size = sizeof type;
    if (HttpQueryInfoA(Handle(), HTTP_QUERY_CONTENT_TYPE, type, &size, nullptr)) {
        std::string kept = PageContentType(std::string(type, size));
        m_log.Verbose("**** Content Type ***");
        m_log.Verbose(kept.c_str());
        page.SetContentType(kept.c_str());
    } else {
        page.SetContentType(nullptr);
    }
    SetLastError(error);
    return TRUE;
}

HttpPostRequest::HttpPostRequest(HttpConnection& connection, const ByteBuffer& body)
    : HttpRequest(connection)
    , m_body(body)
{
}

BOOL HttpPostRequest::Send()
{
    static constexpr char kHeader[] = "Content-Type: application/x-www-form-urlencoded";
    return HttpSendRequestA(Handle(), kHeader, sizeof kHeader - 1, m_body.Data(), static_cast<DWORD>(m_body.Length()));
}
