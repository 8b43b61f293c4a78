#pragma once
// HttpConnection: a WinInet connect handle for one host and port on a session (not owned; the
// connection never closes it). A connection to an https URL makes secure requests.

#include "webmail/InternetSession.h"
#include "webmail/Url.h"

#include <string>

class HttpConnection {
public:
    // Connects at once to the URL's host and port; secure when the URL is https.
    HttpConnection(InternetSession& session, const Url& url);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // An empty host fails. A new host (without regard to case) or port closes the previous
    // handle and connects anew; the same host and port keep it.
    BOOL Connect(InternetSession& session, const char* host, INTERNET_PORT port, bool secure = false);
    BOOL IsConnected() const { return m_handle != nullptr; }

    HINTERNET Handle() const { return m_handle; }
    bool IsSecure() const { return m_secure; }

private:
    void CloseHandle();

    InternetSession* m_session = nullptr;
    std::string m_host;
    INTERNET_PORT m_port = 0;
    HINTERNET m_handle = nullptr;
    bool m_secure = false;
};
