#include "platform/inet/InetSession.h"

#include <cstdlib>
#include <vector>

namespace qv::inet {

namespace {

// Loopback addresses are never sent to a proxy: no proxy can reach this machine's services.
constexpr const char* kLoopback = "localhost,127.0.0.0/8,::1";

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == ';' || c == ',' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

std::string Join(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : ",") + w;
    return out;
}

// The proxy of an explicit list: "host:port", or "http=host:port" entries (the http entry is
// used for both schemes when there is no https one).
std::string ProxyFor(const std::string& list)
{
    std::string plain, http, https;
    for (const std::string& entry : Words(list)) {
        std::size_t eq = entry.find('=');
        if (eq == std::string::npos)
            plain = entry;
        else if (entry.compare(0, eq, "http") == 0)
            http = entry.substr(eq + 1);
        else if (entry.compare(0, eq, "https") == 0)
            https = entry.substr(eq + 1);
    }
    return !plain.empty() ? plain : (!http.empty() ? http : https);
}

std::string BypassList(const std::string& bypass)
{
    std::vector<std::string> words;
    for (const std::string& w : Words(bypass))
        words.push_back(w == "<local>" ? std::string(kLoopback) : w);
    return Join(words);
}

std::string EnvironmentNoProxy()
{
    const char* value = std::getenv("no_proxy");
    if (!value || !*value)
        value = std::getenv("NO_PROXY");
    return value ? value : "";
}

} // namespace

void StartCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

InetSession::InetSession(std::string agent, DWORD accessType, std::string proxy, std::string bypass)
    : InetHandle(HandleKind::Session, nullptr), m_agent(std::move(agent)), m_accessType(accessType),
      m_proxy(std::move(proxy)), m_bypass(std::move(bypass))
{
    m_share = curl_share_init();
    if (m_share) {
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &InetSession::Lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &InetSession::Unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
}

InetSession::~InetSession()
{
    // Every request made on the session holds it, so none uses the share any more.
    if (m_share)
        curl_share_cleanup(m_share);
}

void InetSession::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
{
    static_cast<InetSession*>(self)->m_shareLocks[static_cast<std::size_t>(data)].lock();
}

void InetSession::Unlock(CURL*, curl_lock_data data, void* self)
{
    static_cast<InetSession*>(self)->m_shareLocks[static_cast<std::size_t>(data)].unlock();
}

std::string InetSession::Agent() const
{
    std::lock_guard lock(m_mutex);
    return m_agent;
}

void InetSession::SetAgent(std::string agent)
{
    std::lock_guard lock(m_mutex);
    m_agent = std::move(agent);
}

void InetSession::ApplyProxy(CURL* easy) const
{
    switch (m_accessType) {
    case INTERNET_OPEN_TYPE_DIRECT:
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        break;
    case INTERNET_OPEN_TYPE_PROXY: {
        curl_easy_setopt(easy, CURLOPT_PROXY, ProxyFor(m_proxy).c_str());
        std::string bypass = BypassList(m_bypass);
        curl_easy_setopt(easy, CURLOPT_NOPROXY, (bypass.empty() ? std::string(kLoopback) : bypass + "," + kLoopback).c_str());
        break;
    }
    default: {
        // libcurl reads the proxy variables of the environment itself; the bypass list is
        // given here only to add the loopback addresses to it.
        std::string noProxy = EnvironmentNoProxy();
        curl_easy_setopt(easy, CURLOPT_NOPROXY, (noProxy.empty() ? std::string(kLoopback) : noProxy + "," + kLoopback).c_str());
        break;
    }
    }
}

void InetSession::ApplyTo(CURL* easy, bool withCookies) const
{
    curl_easy_setopt(easy, CURLOPT_USERAGENT, Agent().c_str());
    ApplyProxy(easy);
    if (withCookies && m_share) {
        curl_easy_setopt(easy, CURLOPT_SHARE, m_share);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // the cookie engine, with no file
    }
    if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle && *bundle)
        curl_easy_setopt(easy, CURLOPT_CAINFO, bundle);
}

InetConnection::InetConnection(std::shared_ptr<InetSession> session, std::string host, INTERNET_PORT port,
                               std::string user, std::string password)
    : InetHandle(HandleKind::Connection, std::move(session)), m_host(std::move(host)), m_port(port),
      m_user(std::move(user)), m_password(std::move(password))
{
}

} // namespace qv::inet
