#include "webmail/HttpConnection.h"

#include "webmail/BufferString.h"

HttpConnection::HttpConnection(InternetSession& session, const Url& url)
{
    Connect(session, url.Host(), url.Port(), url.IsSecure());
}

HttpConnection::~HttpConnection()
{
    CloseHandle();
}

void HttpConnection::CloseHandle()
{
    if (!m_handle)
        return;
    DWORD error = GetLastError();
    InternetCloseHandle(m_handle);
    SetLastError(error);
    m_handle = nullptr;
}

BOOL HttpConnection::Connect(InternetSession& session, const char* host, INTERNET_PORT port, bool secure)
{
    if (!host || !*host) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return FALSE;
    }
    if (m_handle && m_session == &session && port == m_port && qv::webmail::EqualsNoCase(host, m_host) &&
        secure == m_secure)
        return TRUE;
    CloseHandle();
    m_session = &session;
    m_host = host;
    m_port = port;
    m_secure = secure;
    m_handle = InternetConnectA(session.Handle(), host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    return m_handle != nullptr;
}
