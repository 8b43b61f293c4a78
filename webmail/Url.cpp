#include "webmail/Url.h"

#include "webmail/BufferString.h"

#include "platform/sock/Winsock.h"

#include <string_view>
#include <vector>

namespace {

// host is domain, or a host inside it (without regard to case).
bool WithinDomain(std::string_view host, std::string_view domain)
{
    if (host.size() == domain.size())
        return qv::webmail::EqualsNoCase(host, domain);
    return host.size() > domain.size() && host[host.size() - domain.size() - 1] == '.' &&
           qv::webmail::EqualsNoCase(host.substr(host.size() - domain.size()), domain);
}

// A part of the components record: a buffer of the URL's length, copied back after the crack.
struct Part {
    explicit Part(std::size_t size)
        : buffer(size + 1, '\0')
    {
    }
    std::string Text(DWORD length) const { return std::string(buffer.data(), length); }
    std::vector<char> buffer;
};

} // namespace

Url::Url(const char* text)
{
    Crack(text, FALSE);
}

void Url::Clear()
{
    *this = Url();
}

BOOL Url::CrackOnce(const std::string& text, BOOL decode)
{
    Part scheme(text.size()), host(text.size()), user(text.size()), password(text.size()), path(text.size()),
        extra(text.size());
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszScheme = scheme.buffer.data();
    parts.dwSchemeLength = static_cast<DWORD>(scheme.buffer.size());
    parts.lpszHostName = host.buffer.data();
    parts.dwHostNameLength = static_cast<DWORD>(host.buffer.size());
    parts.lpszUserName = user.buffer.data();
    parts.dwUserNameLength = static_cast<DWORD>(user.buffer.size());
    parts.lpszPassword = password.buffer.data();
    parts.dwPasswordLength = static_cast<DWORD>(password.buffer.size());
    parts.lpszUrlPath = path.buffer.data();
    parts.dwUrlPathLength = static_cast<DWORD>(path.buffer.size());
    parts.lpszExtraInfo = extra.buffer.data();
    parts.dwExtraInfoLength = static_cast<DWORD>(extra.buffer.size());
    if (!InternetCrackUrlA(text.c_str(), 0, decode ? ICU_DECODE : 0, &parts))
        return FALSE;
    m_text = text;
    m_scheme = scheme.Text(parts.dwSchemeLength);
    m_schemeId = parts.nScheme;
    m_host = host.Text(parts.dwHostNameLength);
    m_port = parts.nPort;
    m_user = user.Text(parts.dwUserNameLength);
    m_password = password.Text(parts.dwPasswordLength);
    m_path = path.Text(parts.dwUrlPathLength);
    m_extra = extra.Text(parts.dwExtraInfoLength);
    if (m_path.empty())
        m_path.push_back('/');
    return TRUE;
}

BOOL Url::Crack(const char* text, BOOL decode)
{
    Clear();
    if (!text || !*text) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return FALSE;
    }
    if (CrackOnce(text, decode))
        return TRUE;
    if (GetLastError() != ERROR_INTERNET_UNRECOGNIZED_SCHEME)
        return FALSE;
    std::string withScheme = "http://";
    withScheme.append(text);
    if (CrackOnce(withScheme, decode))
        return TRUE;
    Clear();
    return FALSE;
}

BOOL Url::Combine(const char* relative, DWORD flags)
{
    if (m_text.empty())
        return Crack(relative, FALSE);
    std::string base = m_text;
    std::vector<char> buffer(260);
    DWORD length = static_cast<DWORD>(buffer.size());
    BOOL combined = InternetCombineUrlA(base.c_str(), relative ? relative : "", buffer.data(), &length, flags);
    if (!combined && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(length + 1);
        length = static_cast<DWORD>(buffer.size());
        combined = InternetCombineUrlA(base.c_str(), relative ? relative : "", buffer.data(), &length, flags);
    }
    if (!combined) {
        Clear();
        return FALSE;
    }
    return Crack(std::string(buffer.data(), length).c_str(), FALSE);
}

bool Url::IsWeb() const
{
    return (m_schemeId == INTERNET_SCHEME_HTTP || m_schemeId == INTERNET_SCHEME_HTTPS) && !m_host.empty();
}

bool Url::SameSite(const Url& other) const
{
    return qv::webmail::EqualsNoCase(m_host, other.m_host) && m_port == other.m_port;
}

bool Url::HostIsAddress() const
{
    return inet_addr(m_host.c_str()) != INADDR_NONE || m_host.find(':') != std::string::npos;
}

bool Url::MayReceiveLogOn(const Url& action) const
{
    if (!IsWeb() || !action.IsWeb() || (IsSecure() && !action.IsSecure()))
        return false;
    if (HostIsAddress() || action.HostIsAddress())
        return qv::webmail::EqualsNoCase(m_host, action.m_host);
    if (WithinDomain(action.m_host, m_host))
        return true;
    // The parent domain: the host without its first label, itself of two labels at least.
    std::size_t dot = m_host.find('.');
    if (dot == std::string::npos || m_host.find('.', dot + 1) == std::string::npos)
        return false;
    return WithinDomain(action.m_host, std::string_view(m_host).substr(dot + 1));
}
