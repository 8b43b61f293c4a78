#include "platform/inet/HttpTransfer.h"

#include "platform/inet/CurlErrors.h"

#include <algorithm>
#include <cstring>

namespace qv::inet {

namespace {

// How long one wait lasts at most before the loop looks at the time-outs again.
constexpr int kMaxWaitMs = 1000;

bool NoLimit(DWORD ms)
{
    return ms == 0 || ms == INFINITE;
}

bool IsRedirect(int status)
{
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpTransfer::HttpTransfer() : m_easy(curl_easy_init()), m_multi(curl_multi_init())
{
    if (!Valid())
        return;
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::OnProgress);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
}

HttpTransfer::~HttpTransfer()
{
    if (m_added)
        curl_multi_remove_handle(m_multi, m_easy);
    if (m_easy)
        curl_easy_cleanup(m_easy);
    if (m_multi)
        curl_multi_cleanup(m_multi);
    curl_slist_free_all(m_headerList);
}

void HttpTransfer::SetHeaderList(curl_slist* list)
{
    curl_slist_free_all(m_headerList);
    m_headerList = list;
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headerList);
}

size_t HttpTransfer::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* t = static_cast<HttpTransfer*>(self);
    std::string_view line(data, size * count);
    t->m_lastActivity = Clock::now();
    if (!t->m_headers.AddLine(line)) {
        t->m_headersTooLarge = true;
        return 0; // ends the transfer
    }
    if ((line == "\r\n" || line == "\n") && t->IsFinalResponse())
        t->m_headersDone = true;
    return size * count;
}

size_t HttpTransfer::OnBody(char* data, size_t size, size_t count, void* self)
{
    auto* t = static_cast<HttpTransfer*>(self);
    if (t->Buffered() >= kResponseBufferLimit) {
        t->m_paused = true;
        return CURL_WRITEFUNC_PAUSE; // libcurl keeps these bytes and offers them again
    }
    t->m_body.append(data, size * count);
    t->m_headersDone = true;
    t->m_lastActivity = Clock::now();
    return size * count;
}

int HttpTransfer::OnProgress(void* self, curl_off_t, curl_off_t down, curl_off_t upTotal, curl_off_t up)
{
    auto* t = static_cast<HttpTransfer*>(self);
    if (down != t->m_lastDown || up != t->m_lastUp) {
        t->m_lastDown = down;
        t->m_lastUp = up;
        t->m_lastActivity = Clock::now();
    }
    t->m_uploadDone = upTotal <= 0 || up >= upTotal;
    return t->m_cancelled.load() ? 1 : 0;
}

bool HttpTransfer::IsFinalResponse() const
{
    int status = m_headers.Status();
    if (status < 200)
        return false; // 1xx: an interim answer
    return !(m_follows && IsRedirect(status) && m_headers.Find("Location", 0));
}

DWORD HttpTransfer::Start(const Timeouts& timeouts)
{
    if (!Valid())
        return ERROR_NOT_ENOUGH_MEMORY;
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(NoLimit(timeouts.connectMs) ? 0 : timeouts.connectMs));
    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK)
        return ERROR_INTERNET_INTERNAL_ERROR;
    m_added = true;
    DWORD error = Pump([this] { return m_headersDone; }, timeouts);
    if (error)
        return error;
    if (m_headersDone)
        return 0; // a failure while the body arrives is for the reader to see
    return m_error ? m_error : ERROR_HTTP_INVALID_SERVER_RESPONSE;
}

void HttpTransfer::TakeFromBuffer(char* out, std::size_t n)
{
    std::memcpy(out, m_body.data() + m_bodyRead, n);
    m_bodyRead += n;
    if (m_bodyRead == m_body.size()) {
        m_body.clear();
        m_bodyRead = 0;
    } else if (m_bodyRead > m_body.size() / 2) {
        m_body.erase(0, m_bodyRead);
        m_bodyRead = 0;
    }
    if (m_paused && Buffered() < kResponseBufferLimit / 2) {
        m_paused = false;
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
    }
}

DWORD HttpTransfer::Read(char* buffer, DWORD size, DWORD* read, const Timeouts& timeouts)
{
    *read = 0;
    while (*read < size) {
        if (std::size_t available = Buffered()) {
            std::size_t n = std::min<std::size_t>(available, size - *read);
            TakeFromBuffer(buffer + *read, n);
            *read += static_cast<DWORD>(n);
            continue;
        }
        if (m_finished)
            return *read > 0 ? 0 : m_error;
        DWORD error = Pump([this] { return Buffered() > 0; }, timeouts);
        if (error)
            return *read > 0 ? 0 : error; // the error stays for the next read
    }
    return 0;
}

void HttpTransfer::Cancel()
{
    m_cancelled.store(true);
    if (m_multi)
        curl_multi_wakeup(m_multi);
}

DWORD HttpTransfer::Stop(DWORD error)
{
    if (!m_finished) {
        if (m_added)
            curl_multi_remove_handle(m_multi, m_easy);
        m_added = false;
        m_finished = true;
        m_error = error;
    }
    return error;
}

void HttpTransfer::Collect()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        m_result = message->data.result;
        DWORD error = WinInetErrorFromCurl(m_result, m_errorBuffer);
        if (m_cancelled.load())
            error = ERROR_INTERNET_OPERATION_CANCELLED;
        else if (m_headersTooLarge)
            error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
        Stop(error);
    }
}

// Whether no byte has moved for longer than the time-out of the present phase; otherwise how
// long to wait at most before looking again.
bool HttpTransfer::Stalled(const Timeouts& timeouts, int* waitMs) const
{
    *waitMs = kMaxWaitMs;
    curl_off_t connectTime = 0;
    curl_easy_getinfo(m_easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    DWORD limit = m_uploadDone ? timeouts.receiveMs : timeouts.sendMs;
    if (connectTime <= 0 || NoLimit(limit))
        return false; // still connecting: the connect time-out applies
    auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastActivity).count();
    if (idle >= static_cast<long long>(limit))
        return true;
    *waitMs = static_cast<int>(std::min<long long>(kMaxWaitMs, static_cast<long long>(limit) - idle));
    return false;
}

DWORD HttpTransfer::Pump(const std::function<bool()>& until, const Timeouts& timeouts)
{
    // The time the caller spent away from the transfer is not the server's delay.
    m_lastActivity = Clock::now();
    for (;;) {
        if (m_cancelled.load())
            return Stop(ERROR_INTERNET_OPERATION_CANCELLED);
        if (until() || m_finished)
            return 0;
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK)
            return Stop(ERROR_INTERNET_INTERNAL_ERROR);
        Collect();
        if (m_cancelled.load())
            return Stop(ERROR_INTERNET_OPERATION_CANCELLED);
        if (until() || m_finished)
            return 0;
        int waitMs = 0;
        if (Stalled(timeouts, &waitMs))
            return Stop(ERROR_INTERNET_TIMEOUT);
        curl_multi_poll(m_multi, nullptr, 0, waitMs, nullptr);
    }
}

std::string HttpTransfer::EffectiveUrl() const
{
    char* url = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url);
    return url ? url : "";
}

std::string HttpTransfer::ErrorText() const
{
    if (m_errorBuffer[0])
        return m_errorBuffer;
    if (m_result != CURLE_OK)
        return curl_easy_strerror(m_result);
    return "";
}

} // namespace qv::inet
