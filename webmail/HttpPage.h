#pragma once
// HttpPage: a downloaded response: its body (never empty once set), the page's final URL (after
// redirections), the name of the cache file that holds it ("" when none; this WinInet keeps
// none) and its content type ("" when unknown).
//
// A page object is also the referrer of the next request made into it (WebClient), so the page
// flows reuse one object for a series of pages.

#include "webmail/BufferString.h"
#include "webmail/Url.h"

class HtmlElement;

class HttpPage {
public:
    HttpPage() = default;
    HttpPage(const HttpPage& other) = default;
    HttpPage& operator=(const HttpPage& other) = default;

    // FALSE, and the page unchanged, for an empty body.
    BOOL Set(const void* body, int length, const char* url, const char* fileName);
    // null: empty.
    void SetContentType(const char* type) { m_contentType.AssignText(type); }

    // The page's full URL text ("" before the first Set).
    const char* UrlText() const { return m_url.Text(); }
    const Url& PageUrl() const { return m_url; }
    const ByteBuffer& Body() const { return m_body; }
    const BufferString& FileName() const { return m_fileName; }
    const BufferString& ContentType() const { return m_contentType; }

    // Loads the body into element when the page is HTML: its content type is exactly
    // "text/html" (in the Osprey build: begins with "text/html"), case counting. FALSE for any
    // other type, else the element's answer.
    BOOL LoadInto(HtmlElement& element) const;
    bool IsHtml() const;

private:
    ByteBuffer m_body;
    Url m_url;
    BufferString m_fileName;
    BufferString m_contentType;
};
