#pragma once
// Url: a URL broken into its parts as InternetCrackUrl gives them (scheme, host, port, user
// name, password, path, extra information), with its full text. Every text part is "" when
// missing; a cracked URL always has a path ("/" when it names none).
//
// A text without a scheme (a bare host name such as "mail.example.com") is taken as "http://"
// followed by the text, and that becomes the full text.
//
// A URL that the page flows request keeps its path as the page wrote it: escape sequences such
// as "%2F", "%3F" or "%25" stand for a character of a name, not for the separator or the sign
// itself, so the request names the same resource that the link names.

#include "platform/inet/WinInet.h"

#include <string>

class Url {
public:
    Url() = default;
    // Cracks text, keeping its parts as written; an empty Url when it cannot.
    explicit Url(const char* text);

    // FALSE (and an empty Url) for a null or empty text, or one that cannot be cracked even with
    // "http://" in front. The thread's last error tells why. decode: escape sequences in the
    // user name, password and path become their bytes (such a Url is not for a request).
    BOOL Crack(const char* text, BOOL decode);
    // Resolves relative against this URL (InternetCombineUrl with flags; the page flows pass
    // ICU_NO_ENCODE) and cracks the result, its parts kept as written. Without a current URL,
    // relative is cracked alone. The thread's last error is that of the cracking.
    BOOL Combine(const char* relative, DWORD flags);

    bool IsEmpty() const { return m_text.empty(); }
    const char* Text() const { return m_text.c_str(); }
    const char* Scheme() const { return m_scheme.c_str(); }
    INTERNET_SCHEME SchemeId() const { return m_schemeId; }
    const char* Host() const { return m_host.c_str(); }
    INTERNET_PORT Port() const { return m_port; }
    const char* UserName() const { return m_user.c_str(); }
    const char* Password() const { return m_password.c_str(); }
    const char* Path() const { return m_path.c_str(); }
    const char* ExtraInfo() const { return m_extra.c_str(); }
    // The request's object name: the path followed by the extra information.
    std::string ObjectName() const { return m_path + m_extra; }

    // An http or https URL with a host: the only kind the page flows fetch.
    bool IsWeb() const;
    bool IsSecure() const { return m_schemeId == INTERNET_SCHEME_HTTPS; }
    // The same host (without regard to case) and port.
    bool SameSite(const Url& other) const;
    // The host is an IPv4 address, or an IPv6 address (the only hosts with a ":").
    bool HostIsAddress() const;
    // A page at this URL may send a log-on form's password to action: an http or https address
    // whose host is this URL's host or inside it, or this host's parent domain or inside that (a
    // page of "www.example.com" may post to "login.example.com", never to "example.net"); a
    // host given as an address only to itself; never from https to http.
    bool MayReceiveLogOn(const Url& action) const;

private:
    void Clear();
    BOOL CrackOnce(const std::string& text, BOOL decode);

    std::string m_text;
    std::string m_scheme;
    INTERNET_SCHEME m_schemeId = INTERNET_SCHEME_UNKNOWN;
    std::string m_host;
    INTERNET_PORT m_port = 0;
    std::string m_user;
    std::string m_password;
    std::string m_path;
    std::string m_extra;
};
