#pragma once
// One HTTP exchange driven by libcurl's multi interface on the calling thread: the caller runs
// it until the final response's headers are in (HttpSendRequest), then until body bytes are
// there (InternetReadFile). Between calls nothing runs; the kernel holds what arrives.
//
// Threads: one caller at a time runs the transfer; Cancel() may come from any thread while it
// runs, and wakes its wait at once (curl_multi_wakeup). Whoever calls Cancel() holds the
// transfer (shared ownership), so it is never destroyed under that call.

#include "platform/inet/InetHandle.h"
#include "platform/inet/ResponseHeaders.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace qv::inet {

class HttpTransfer {
public:
    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    bool Valid() const { return m_easy && m_multi; }
    // For the request's own options (URL, method, body, session settings).
    CURL* Easy() const { return m_easy; }
    // Takes the request's header list, freed with the transfer.
    void SetHeaderList(curl_slist* list);
    void SetFollowsRedirects(bool follow) { m_follows = follow; }

    // Sends the request and waits for the final response's headers: 0 or a WinInet error.
    DWORD Start(const Timeouts& timeouts);
    // Up to size body bytes, waiting until that many are there or the body ends (0 at its
    // end): 0 or a WinInet error, which comes only once every received byte has been read.
    DWORD Read(char* buffer, DWORD size, DWORD* read, const Timeouts& timeouts);
    void Cancel();

    bool HeadersDone() const { return m_headersDone; }
    const ResponseHeaders& Headers() const { return m_headers; }
    std::string EffectiveUrl() const;
    // libcurl's words for the failure, empty when there was none.
    std::string ErrorText() const;

private:
    using Clock = std::chrono::steady_clock;

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t downTotal, curl_off_t down, curl_off_t upTotal, curl_off_t up);

    bool IsFinalResponse() const;
    DWORD Pump(const std::function<bool()>& until, const Timeouts& timeouts);
    DWORD Stop(DWORD error);
    void Collect();
    bool Stalled(const Timeouts& timeouts, int* waitMs) const;
    std::size_t Buffered() const { return m_body.size() - m_bodyRead; }
    void TakeFromBuffer(char* out, std::size_t n);

    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    curl_slist* m_headerList = nullptr;
    bool m_added = false;
    bool m_follows = true;

    ResponseHeaders m_headers;
    bool m_headersDone = false;
    bool m_headersTooLarge = false;
    std::string m_body;
    std::size_t m_bodyRead = 0;
    bool m_paused = false;

    bool m_finished = false;
    DWORD m_error = 0;
    CURLcode m_result = CURLE_OK;
    std::atomic<bool> m_cancelled{false};

    Clock::time_point m_lastActivity;
    curl_off_t m_lastDown = 0;
    curl_off_t m_lastUp = 0;
    bool m_uploadDone = true;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

} // namespace qv::inet
