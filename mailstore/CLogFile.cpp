#include "mailstore/CLogFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kProductKey = "Software\\Zantor\\Quorvex";
constexpr const char* kLogFileName = "Quorvex log.txt";

constexpr int kOpenAttempts = 3;
constexpr std::chrono::milliseconds kAttemptWait{500};
// How often a writer looks again while another holds the file.
constexpr std::chrono::milliseconds kLockPoll{2};

constexpr int kDefaultLimitKb = 20;
constexpr int kSmallestLimitKb = 4;
// The largest limit whose byte count still fits a DWORD.
constexpr int kLargestLimitKb = static_cast<int>(0xFFFFFFFFu / 1024);
// Trimming keeps (limit - kTrimReserve) bytes, so the smallest limit never trims.
constexpr long kTrimReserve = 4096;

// The folder of the running program; "." only when even that cannot be found.
std::string ProgramFolder()
{
    std::string path(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return ".";
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Takes the exclusive lock, waiting at most kAttemptWait for another holder to let go.
bool LockWithin(int fd)
{
    auto deadline = std::chrono::steady_clock::now() + kAttemptWait;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kLockPoll);
    }
}

bool WriteAll(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        ssize_t n = offset < 0 ? write(fd, data, size) : pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}

// Reads exactly size bytes at offset; false when the file has fewer or the read fails.
bool ReadAll(int fd, char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        ssize_t n = pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// The line: date, time, level word, source and text, ending in exactly one CR LF.
std::string FormatLine(const char* levelWord, const char* source, const char* text)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);

    // 8 + 1 + 8 + 1 + 10 + 1 + 15 + 1 + 170 bytes at most, and the line end.
    char line[256];
    int n = std::snprintf(line, sizeof line, "%8s %8s %-10.10s %-.15s\t%-.170s", date, time, levelWord,
                          source && *source ? source : "<Unknown>", text ? text : "");
    std::string result(line, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1)));
    if (result.size() >= 2 && result.compare(result.size() - 2, 2, "\r\n") == 0)
        return result;
    if (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result + "\r\n";
}

} // namespace

CLogFile::CLogFile()
{
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE, &m_key) != ERROR_SUCCESS)
        m_key = nullptr;
    m_path = InstallFolder();
    if (m_path.empty() || m_path.back() != '/')
        m_path += '/';
    m_path += kLogFileName;
}

CLogFile::~CLogFile()
{
    if (m_key)
        RegCloseKey(m_key);
}

// "Install Directory" of any length; the running program's folder when it is missing or empty
// (never the root folder, where the log has no business).
std::string CLogFile::InstallFolder()
{
    DWORD type = REG_NONE, size = 0;
    if (m_key && RegQueryValueExA(m_key, "Install Directory", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size > 1) {
        // One byte more than stored, in case the value was stored without its terminator.
        std::string folder(size + 1, '\0');
        if (GetInstallDirectory(folder.data(), size + 1) == ERROR_SUCCESS) {
            folder.resize(std::strlen(folder.c_str()));
            if (!folder.empty())
                return folder;
        }
    }
    return ProgramFolder();
}

LONG CLogFile::GetInstallDirectory(char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return ERROR_INVALID_PARAMETER;
    buffer[0] = '\0';
    if (!m_key)
        return ERROR_INVALID_HANDLE;
    DWORD type = REG_NONE, bytes = size;
    LONG rc = RegQueryValueExA(m_key, "Install Directory", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    if (rc != ERROR_SUCCESS || type != REG_SZ) {
        buffer[0] = '\0';
        return rc;
    }
    buffer[std::min<DWORD>(bytes, size - 1)] = '\0';
    return rc;
}

const char* CLogFile::LevelName(int level)
{
    switch (level) {
    case 4: return "Error";
    case 3: return "Warning";
    case 2: return "Event";
    case 1: return "Verbose";
    default: return "";
    }
}

bool CLogFile::IsLevelEnabled(int level)
{
    if (level >= 2 && level <= 4)
        return true;
    return ReadByteSetting("VerboseLog", 0) != 0;
}

BYTE CLogFile::ReadByteSetting(const char* name, BYTE defaultValue)
{
    if (!m_key)
        return defaultValue;
    BYTE value = 0;
    DWORD type = REG_NONE, size = sizeof value;
    if (RegQueryValueExA(m_key, name, nullptr, &type, &value, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size != sizeof value)
        return defaultValue;
    return value;
}

int CLogFile::ReadDwordSetting(const char* name, int defaultValue)
{
    if (!m_key)
        return defaultValue;
    DWORD value = 0;
    DWORD type = REG_NONE, size = sizeof value;
    if (RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return defaultValue;
    return static_cast<int>(value);
}

DWORD CLogFile::GetSizeLimit()
{
    int kb = ReadDwordSetting("LogSizeLimit", kDefaultLimitKb);
    if (kb <= 0)
        kb = kDefaultLimitKb;
    kb = std::clamp(kb, kSmallestLimitKb, kLargestLimitKb);
    return static_cast<DWORD>(kb) * 1024u;
}

bool CLogFile::TrimToLimit(int file)
{
    long limit = static_cast<long>(GetSizeLimit());
    struct stat st {};
    if (fstat(file, &st) != 0 || st.st_size < limit)
        return false;
    long keep = limit - kTrimReserve;
    if (keep <= 0)
        return false;
    std::unique_ptr<char[]> block(new (std::nothrow) char[static_cast<std::size_t>(keep)]);
    if (!block)
        return false;
    if (!ReadAll(file, block.get(), static_cast<std::size_t>(keep), st.st_size - keep))
        return true;
    // Keep whole lines: the text after the first line break, or the whole block without one.
    const char* begin = block.get();
    const char* end = begin + keep;
    if (const void* lf = std::memchr(begin, '\n', static_cast<std::size_t>(keep)))
        begin = static_cast<const char*>(lf) + 1;
    std::size_t kept = static_cast<std::size_t>(end - begin);
    if (WriteAll(file, begin, kept, 0) && ftruncate(file, static_cast<off_t>(kept)) != 0) {
        // The kept text is in place; a file that could not be cut keeps stale bytes after it,
        // and the next trim takes care of them.
    }
    return true;
}

int CLogFile::OpenForAppend()
{
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // The lock stands in for an exclusive open; waiting for it is this attempt's pause.
            if (LockWithin(fd)) {
                TrimToLimit(fd);
                if (lseek(fd, 0, SEEK_END) >= 0)
                    return fd;
                close(fd);
                return -1;
            }
            close(fd);
        } else if (attempt < kOpenAttempts) {
            std::this_thread::sleep_for(kAttemptWait);
        }
    }
    return -1;
}

void CLogFile::Write(int level, const char* source, const char* text)
{
    if (!IsLevelEnabled(level))
        return;
    std::string line = FormatLine(LevelName(level), source, text);
    int fd = OpenForAppend();
    if (fd < 0)
        return; // dropped: logging never stops the caller
    (void)WriteAll(fd, line.data(), line.size(), -1);
    close(fd); // also lets go of the lock
}
