#pragma once
// WebClient: fetches pages for a page flow, on the engine's Internet session (not owned): a GET
// of a URL, or a POST of a form body, into a page object. The URL that the page object holds
// before the call is sent as the referrer, and the response replaces it (so one page object
// walks a series of pages). Each request gets a connection of its own to its URL's host and
// port; the session keeps the cookies between them.
//
// Only http and https URLs are fetched: a link of another scheme (file:, ftp:, javascript: ...)
// found on a page fails with ERROR_INTERNET_UNRECOGNIZED_SCHEME before anything is sent.
//
// Failures answer FALSE with the thread's last error set and one log line (level 4): the error's
// text followed by " (<what failed>)"; a response whose status is not 2xx logs
// "Status Code: <n>, (<status text>)" and its body is not read.

#include "webmail/ByteBuffer.h"
#include "webmail/ComponentLog.h"
#include "webmail/Http10Toggle.h"
#include "webmail/HttpPage.h"
#include "webmail/HttpRequest.h"
#include "webmail/InternetSession.h"
#include "webmail/Url.h"

class WebClient {
public:
    explicit WebClient(InternetSession* session);

    BOOL Get(const Url& url, HttpPage& page);
    BOOL Post(const Url& url, const ByteBuffer& body, HttpPage& page);

    // The largest response body (kMaxResponseBytes unless set).
    void SetResponseLimit(std::size_t bytes) { m_limit = bytes; }

private:
    struct FailureTexts {
        const char* connect;
        const char* open;
        const char* send;
    };

    BOOL Fetch(const Url& url, const ByteBuffer* body, HttpPage& page, const FailureTexts& texts);
    BOOL Transfer(HttpRequest& request, const Url& url, const char* verb, DWORD flags, HttpPage& page,
                  const FailureTexts& texts);
    // Logs the thread's last error with text; the last error stays.
    void LogFailure(const char* text);
    void SwitchHttp11Off();
    void PutHttp11Back();

    ComponentLog m_log;
    InternetSession* m_session;
    Http10Toggle m_toggle;
    std::size_t m_limit = kMaxResponseBytes;
};
