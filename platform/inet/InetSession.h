#pragma once
// A session (InternetOpen) and a connection (InternetConnect) on it.
//
// The session owns a libcurl share that its requests use: cookies, name lookups and TLS
// sessions are kept per session, as a browser keeps them per site. Its requests may run on
// several threads (the closing thread cancels while a worker waits), so the share takes a lock
// per kind of data.

#include "platform/inet/InetHandle.h"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <string>

namespace qv::inet {

class InetSession : public InetHandle {
public:
    InetSession(std::string agent, DWORD accessType, std::string proxy, std::string bypass);
    ~InetSession() override;

    std::string Agent() const;
    void SetAgent(std::string agent);

    // Sets on a request's transfer what comes from the session: user agent, proxy, the shared
    // cookies (unless withCookies is false), the certificate authorities.
    void ApplyTo(CURL* easy, bool withCookies) const;

private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void Unlock(CURL*, curl_lock_data data, void* self);
    void ApplyProxy(CURL* easy) const;

    CURLSH* m_share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_shareLocks;
    mutable std::mutex m_mutex;
    std::string m_agent;
    const DWORD m_accessType;
    const std::string m_proxy;
    const std::string m_bypass;
};

class InetConnection : public InetHandle {
public:
    InetConnection(std::shared_ptr<InetSession> session, std::string host, INTERNET_PORT port, std::string user,
                   std::string password);

    InetSession& Session() const { return static_cast<InetSession&>(*Parent()); }
    const std::string& Host() const { return m_host; }
    INTERNET_PORT Port() const { return m_port; }
    const std::string& User() const { return m_user; }
    const std::string& Password() const { return m_password; }

private:
    const std::string m_host;
    const INTERNET_PORT m_port;
    const std::string m_user;
    const std::string m_password;
};

// libcurl's process-wide start, done once before the first session.
void StartCurl();

} // namespace qv::inet
