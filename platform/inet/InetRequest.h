#pragma once
// A request (HttpOpenRequest): what HttpSendRequest sends, and the transfer of its latest
// sending, which InternetReadFile, HttpQueryInfo and InternetQueryOption read from.

#include "platform/inet/HttpTransfer.h"
#include "platform/inet/InetSession.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace qv::inet {

struct RequestSpec {
    std::string verb;     // "GET" when the caller gave none
    std::string url;      // the full URL the request goes to
    bool http10 = false;  // send an HTTP/1.0 request
    std::string referrer; // empty: none
    std::string accept;   // the Accept header's value, empty: none
    DWORD flags = 0;      // INTERNET_FLAG_*
};

class InetRequest : public InetHandle {
public:
    InetRequest(std::shared_ptr<InetConnection> connection, RequestSpec spec);

    // Each answers 0 or a WinInet error number.
    DWORD Send(std::string_view headers, std::string_view body);
    DWORD Read(void* buffer, DWORD size, DWORD* read);
    DWORD QueryInfo(DWORD level, void* buffer, DWORD* length, DWORD* index);

    // The address of the latest response (after redirections), else the request's.
    std::string Url() const;
    bool Secure() const;
    // libcurl's words for the latest failure.
    std::string ErrorText() const;

    // Assembles the URL of a request on a connection; 0 or ERROR_INTERNET_INVALID_URL.
    static DWORD BuildUrl(const InetConnection& connection, bool secure, std::string_view objectName, std::string* url);

protected:
    void OnCancel() override;

private:
    std::shared_ptr<HttpTransfer> Current() const;
    void Configure(HttpTransfer& transfer, std::string_view headers, std::string_view body) const;
    void SetMethod(CURL* easy, std::string_view body) const;
    curl_slist* HeaderList(std::string_view headers, std::string_view body) const;
    const InetConnection& Connection() const { return static_cast<const InetConnection&>(*Parent()); }

    const RequestSpec m_spec;
    mutable std::mutex m_mutex;
    std::shared_ptr<HttpTransfer> m_transfer;
};

} // namespace qv::inet
