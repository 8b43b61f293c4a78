// CWebUpgrade::Download: one HTTP GET of a file into a local file, bounded in size; and the check's
// time limit, which breaks off the transfer under way once it is reached.

#include "host/CWebUpgrade.h"

#include "host/UpgradeFiles.h"
#include "popfetch/FileErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace qv::upgrade;

namespace {

constexpr DWORD kBlockBytes = 8192;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr const char* kAgent = "Zantor Freshet";
// The longest server status text that is logged or shown.
constexpr std::size_t kMaxStatusText = 120;

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A text from the server, cut and with control characters replaced, fit for the log.
std::string CleanPeerText(const std::string& text)
{
    std::string out = text.substr(0, kMaxStatusText);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return out;
}

} // namespace

HINTERNET CWebUpgrade::OpenRequest(const URL_COMPONENTSA& parts, HINTERNET* connection)
{
    *connection = nullptr;
    m_gate.Begin();
    if (!m_session)
        m_session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET request = nullptr;
    if (m_session) {
        std::string host(parts.lpszHostName, parts.dwHostNameLength);
        *connection = InternetConnectA(m_session, host.c_str(), parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP,
                                       0, 0);
    }
    if (*connection) {
        std::string object(parts.lpszUrlPath, parts.dwUrlPathLength);
        object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        if (object.empty())
            object.push_back('/');
        const char* accept[] = {"*/*", nullptr};
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES;
        if (parts.nScheme == INTERNET_SCHEME_HTTPS)
            flags |= INTERNET_FLAG_SECURE;
        request = HttpOpenRequestA(*connection, "GET", object.c_str(), "HTTP/1.0", nullptr, accept, flags, 0);
    }
    if (request && (!WatchRequest(request) || !HttpSendRequestA(request, nullptr, 0, nullptr, 0))) {
        DWORD error = StopError() ? StopError() : GetLastError();
        EndWatch(request);
        InternetCloseHandle(request);
        request = nullptr;
        SetLastError(error);
    }
    m_gate.End();
    return request;
}

bool CWebUpgrade::ReceiveBody(HINTERNET request, const std::string& localPath, std::uint64_t maxBytes)
{
    int fd = open(localPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (fd < 0) {
        DWORD error = qv::files::Win32FromErrno(errno);
        Log(4, "Cannot create %s. Error Code: %u", localPath.c_str(), error);
        SetLastError(error);
        return false;
    }
    std::vector<char> block(kBlockBytes);
    DWORD error = ERROR_SUCCESS;
    std::uint64_t total = 0;
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request, block.data(), kBlockBytes, &got)) {
            error = StopError() ? StopError() : GetLastError();
            break;
        }
        if (got == 0)
            break;
        total += got;
        Progress(static_cast<DWORD>(std::min<std::uint64_t>(total, 0xFFFFFFFFu)));
        if (total > maxBytes) {
            Log(4, "The download is longer than %llu bytes; it is not taken", static_cast<unsigned long long>(maxBytes));
            error = ERROR_FILE_TOO_LARGE;
            break;
        }
        if (m_cancel || m_key.GetDword("SetupCancelled") != 0) {
            Log(1, "Download cancelled");
            error = ERROR_CANCELLED;
            break;
        }
        if (!WriteAll(fd, block.data(), got)) {
            error = qv::files::Win32FromErrno(errno);
            Log(4, "Can't write the file");
            break;
        }
    }
    if (error == ERROR_SUCCESS && fsync(fd) != 0)
        error = qv::files::Win32FromErrno(errno);
    if (close(fd) != 0 && error == ERROR_SUCCESS)
        error = qv::files::Win32FromErrno(errno);
    if (error != ERROR_SUCCESS) {
        Log(4, "Cannot copy the file to %s. Error code: %u", localPath.c_str(), error);
        unlink(localPath.c_str());
        SetLastError(error);
        return false;
    }
    Log(1, "Successful download");
    return true;
}

void CWebUpgrade::ReportStatus(HINTERNET request, const std::string& url, DWORD status)
{
    Log(1, "Status code: %d", static_cast<int>(status));
    char text[256] = {};
    DWORD size = sizeof text;
    bool known = HttpQueryInfoA(request, HTTP_QUERY_STATUS_TEXT, text, &size, nullptr) && text[0] != '\0';
    std::string statusText = known ? CleanPeerText(text) : std::string();
    Log(4, "%s", known ? statusText.c_str() : "<unknown status>");
    char line[1024];
    std::snprintf(line, sizeof line, "Error. Cannot retrieve %s for the following reason: %s", UrlForLog(url).c_str(),
                  known ? statusText.c_str() : "<unknown>");
    Status(line);
    SetLastError(ERROR_INTERNET_EXTENDED_ERROR);
}

bool CWebUpgrade::Download(const std::string& url, const std::string& localPath, std::uint64_t maxBytes)
{
    Log(1, "Downloading %s", UrlForLog(url).c_str());
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1; // point into url
    if (!InternetCrackUrlA(url.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        Log(4, "The URL is not Http!");
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return false;
    }
    Log(1, "Calling Url.Open()");
    HINTERNET connection = nullptr;
    HINTERNET request = OpenRequest(parts, &connection);
    bool ok = false;
    if (!request) {
        DWORD error = GetLastError();
        Log(4, "Cannot open the URL");
        SetLastError(error);
    } else {
        Log(1, "About to test the download status");
        DWORD status = 0, size = sizeof status;
        if (HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
            status >= 200 && status <= 299) {
            Log(1, "About to create the local file");
            ok = ReceiveBody(request, localPath, maxBytes);
        } else if (StopError()) {
            SetLastError(StopError());
        } else {
            ReportStatus(request, url, status);
        }
    }
    DWORD error = GetLastError();
    if (request) {
        EndWatch(request);
        InternetCloseHandle(request); // fails harmlessly when Cancel or the time limit closed it
    }
    if (connection)
        InternetCloseHandle(connection);
    SetLastError(ok ? ERROR_SUCCESS : error);
    return ok;
}

void CWebUpgrade::Cancel()
{
    m_cancel = true;
    std::lock_guard lock(m_watchLock);
    if (m_request) {
        InternetCloseHandle(m_request); // wakes the read or send waiting in it
        m_request = nullptr;
    }
}

bool CWebUpgrade::WatchRequest(HINTERNET request)
{
    std::lock_guard lock(m_watchLock);
    if (StopError())
        return false;
    m_request = request;
    return true;
}

void CWebUpgrade::EndWatch(HINTERNET request)
{
    std::lock_guard lock(m_watchLock);
    if (m_request == request)
        m_request = nullptr;
}

DWORD CWebUpgrade::StopError() const
{
    if (m_timedOut)
        return ERROR_INTERNET_TIMEOUT;
    return m_cancel ? static_cast<DWORD>(ERROR_CANCELLED) : 0;
}

void CWebUpgrade::StartClock()
{
    StopClock();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeLimitMs);
    {
        std::lock_guard lock(m_watchLock);
        m_clockRunning = true;
    }
    m_clock = std::thread([this, deadline] {
        std::unique_lock lock(m_watchLock);
        if (m_watchWake.wait_until(lock, deadline, [this] { return !m_clockRunning; }))
            return;
        m_timedOut = true;
        if (m_request) {
            InternetCloseHandle(m_request);
            m_request = nullptr;
        }
    });
}

void CWebUpgrade::StopClock()
{
    {
        std::lock_guard lock(m_watchLock);
        m_clockRunning = false;
    }
    m_watchWake.notify_all();
    if (m_clock.joinable())
        m_clock.join();
}
