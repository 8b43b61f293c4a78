// HttpQueryInfo's information levels on a response's headers.

#include "platform/inet/CallerBuffer.h"
#include "platform/inet/ResponseHeaders.h"
#include "platform/inet/WinInet.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace qv::inet {

namespace {

const std::pair<DWORD, const char*> kHeaderNames[] = {
    {HTTP_QUERY_MIME_VERSION, "MIME-Version"},
    {HTTP_QUERY_CONTENT_TYPE, "Content-Type"},
    {HTTP_QUERY_CONTENT_TRANSFER_ENCODING, "Content-Transfer-Encoding"},
    {HTTP_QUERY_CONTENT_ID, "Content-ID"},
    {HTTP_QUERY_CONTENT_DESCRIPTION, "Content-Description"},
    {HTTP_QUERY_CONTENT_LENGTH, "Content-Length"},
    {HTTP_QUERY_CONTENT_LANGUAGE, "Content-Language"},
    {HTTP_QUERY_ALLOW, "Allow"},
    {HTTP_QUERY_PUBLIC, "Public"},
    {HTTP_QUERY_DATE, "Date"},
    {HTTP_QUERY_EXPIRES, "Expires"},
    {HTTP_QUERY_LAST_MODIFIED, "Last-Modified"},
    {HTTP_QUERY_MESSAGE_ID, "Message-ID"},
    {HTTP_QUERY_URI, "URI"},
    {HTTP_QUERY_DERIVED_FROM, "Derived-From"},
    {HTTP_QUERY_COST, "Cost"},
    {HTTP_QUERY_LINK, "Link"},
    {HTTP_QUERY_PRAGMA, "Pragma"},
    {HTTP_QUERY_CONNECTION, "Connection"},
    {HTTP_QUERY_ACCEPT, "Accept"},
    {HTTP_QUERY_ACCEPT_CHARSET, "Accept-Charset"},
    {HTTP_QUERY_ACCEPT_ENCODING, "Accept-Encoding"},
    {HTTP_QUERY_ACCEPT_LANGUAGE, "Accept-Language"},
    {HTTP_QUERY_AUTHORIZATION, "Authorization"},
    {HTTP_QUERY_CONTENT_ENCODING, "Content-Encoding"},
    {HTTP_QUERY_FORWARDED, "Forwarded"},
    {HTTP_QUERY_FROM, "From"},
    {HTTP_QUERY_IF_MODIFIED_SINCE, "If-Modified-Since"},
    {HTTP_QUERY_LOCATION, "Location"},
    {HTTP_QUERY_ORIG_URI, "Orig-URI"},
    {HTTP_QUERY_REFERER, "Referer"},
    {HTTP_QUERY_RETRY_AFTER, "Retry-After"},
    {HTTP_QUERY_SERVER, "Server"},
    {HTTP_QUERY_TITLE, "Title"},
    {HTTP_QUERY_USER_AGENT, "User-Agent"},
    {HTTP_QUERY_WWW_AUTHENTICATE, "WWW-Authenticate"},
    {HTTP_QUERY_PROXY_AUTHENTICATE, "Proxy-Authenticate"},
    {HTTP_QUERY_ACCEPT_RANGES, "Accept-Ranges"},
    {HTTP_QUERY_SET_COOKIE, "Set-Cookie"},
    {HTTP_QUERY_COOKIE, "Cookie"},
};

const char* HeaderName(DWORD level)
{
    for (const auto& [l, name] : kHeaderNames) {
        if (l == level)
            return name;
    }
    return nullptr;
}

DWORD GiveNumber(const std::string& text, void* buffer, DWORD* length)
{
    if (text.empty() || text.size() > 10)
        return ERROR_HTTP_INVALID_HEADER;
    unsigned long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return ERROR_HTTP_INVALID_HEADER;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFull)
        return ERROR_HTTP_INVALID_HEADER;
    return CopyDword(static_cast<DWORD>(value), buffer, length);
}

// The text a level asks for; false when the response has none.
bool LevelText(const ResponseHeaders& headers, DWORD level, const std::string& customName, DWORD index,
               std::string* text, bool* isHeader)
{
    *isHeader = false;
    switch (level) {
    case HTTP_QUERY_VERSION: *text = headers.Version(); return true;
    case HTTP_QUERY_STATUS_CODE: *text = std::to_string(headers.Status()); return true;
    case HTTP_QUERY_STATUS_TEXT: *text = headers.StatusText(); return true;
    case HTTP_QUERY_RAW_HEADERS: *text = headers.Raw(std::string_view("\0", 1)); return true;
    case HTTP_QUERY_RAW_HEADERS_CRLF: *text = headers.Raw("\r\n"); return true;
    default: break;
    }
    *isHeader = true;
    const char* name = level == HTTP_QUERY_CUSTOM ? customName.c_str() : HeaderName(level);
    const std::string* value = name ? headers.Find(name, index) : nullptr;
    if (!value)
        return false;
    *text = *value;
    return true;
}

} // namespace

DWORD QueryResponse(const ResponseHeaders& headers, DWORD level, void* buffer, DWORD* length, DWORD* index)
{
    if (!length)
        return ERROR_INVALID_PARAMETER;
    if (level & (HTTP_QUERY_FLAG_REQUEST_HEADERS | HTTP_QUERY_FLAG_SYSTEMTIME))
        return ERROR_HTTP_INVALID_QUERY_REQUEST;
    bool number = (level & HTTP_QUERY_FLAG_NUMBER) != 0;
    DWORD plain = level & 0xFFFF;
    if (plain != HTTP_QUERY_CUSTOM && plain > HTTP_QUERY_COOKIE)
        return ERROR_HTTP_INVALID_QUERY_REQUEST;
    std::string customName;
    if (plain == HTTP_QUERY_CUSTOM) {
        if (!buffer)
            return ERROR_INVALID_PARAMETER;
        customName.assign(static_cast<const char*>(buffer), strnlen(static_cast<const char*>(buffer), *length));
    }
    std::string text;
    bool isHeader = false;
    if (!LevelText(headers, plain, customName, index ? *index : 0, &text, &isHeader))
        return ERROR_HTTP_HEADER_NOT_FOUND;
    DWORD error = number ? GiveNumber(text, buffer, length) : CopyText(text, buffer, length);
    if (error == 0 && index && isHeader)
        ++*index;
    return error;
}

} // namespace qv::inet
