#pragma once
// HttpRequest: one GET or POST request on a connection, sent as HTTP/1.0, never answered from a
// cache, and its response read into an HttpPage.
//
// The body is read in blocks of 8192 bytes up to the response limit (kMaxResponseBytes unless
// set otherwise): every page and attachment of a message is held in memory whole, so a service
// that sends more is refused (ERROR_FILE_TOO_LARGE) rather than allowed to exhaust memory.
// When the product setting "DebugWriteNonCachedPage" is set, every body read is also written to
// "<Install Directory>/<tick count>.htm" (mode 0600: pages hold mail).

#include "webmail/ComponentLog.h"
#include "webmail/HttpConnection.h"
#include "webmail/HttpPage.h"

#include <cstddef>

// The largest response body read: far above any web-mail page or attachment the services serve.
inline constexpr std::size_t kMaxResponseBytes = 64u * 1024 * 1024;
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;

class HttpRequest {
public:
    explicit HttpRequest(HttpConnection& connection);
    virtual ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // HttpOpenRequest for verb and objectName with version "HTTP/1.0", the referrer (null for
    // none), accept types "*/*" and INTERNET_FLAG_RELOAD | flags, plus INTERNET_FLAG_SECURE on a
    // secure connection.
    BOOL Open(const char* verb, const char* objectName, const char* referrer, DWORD flags);
    virtual BOOL Send() = 0;
    // Reads the body, the final URL and the cache file name into page (Set). FALSE, with the
    // thread's last error and the page unchanged, for a read that fails (the body would be cut
    // short), an empty body or a body above the limit.
    virtual BOOL ReadResponse(HttpPage& page);

    // The numeric status, 0 when it cannot be read.
    DWORD StatusCode() const;
    // 0, 100, 200, 300, 400, 500 for the status classes, 10000 for anything else.
    int StatusClass() const { return StatusClassOf(StatusCode()); }
    static int StatusClassOf(DWORD code);
    // The status text in buffer (at most size bytes; "" when it cannot be read).
    const char* StatusText(char* buffer, DWORD size) const;

    void SetResponseLimit(std::size_t bytes) { m_limit = bytes; }
    HINTERNET Handle() const { return m_request; }

protected:
    ComponentLog m_log;

private:
    // The option's text, or "" with a log line for a failure other than "not found" (12018).
    std::string QueryTextOption(DWORD option);
    void DebugWritePage(const ByteBuffer& body);

    HINTERNET m_connect;
    bool m_secure;
    HINTERNET m_request = nullptr;
    std::size_t m_limit = kMaxResponseBytes;
};

// A GET request; its reader also takes the page's content type (cut at ";", trailing blanks
// removed, unless the build keeps its parameters); a response without one has an empty type.
class HttpGetRequest : public HttpRequest {
public:
    using HttpRequest::HttpRequest;
    BOOL Send() override;
    BOOL ReadResponse(HttpPage& page) override;
};

// A POST of a URL-encoded form body. Its reader leaves the page's content type as it was.
class HttpPostRequest : public HttpRequest {
public:
    HttpPostRequest(HttpConnection& connection, const ByteBuffer& body);
    BOOL Send() override;

private:
    const ByteBuffer& m_body;
};
