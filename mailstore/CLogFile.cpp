#include "mailstore/CLogFile.h"

#include "platform/resources/Resources.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kProductKey = "Software\\Zantor\\Quorvex";
constexpr const char* kLogFileName = "Quorvex log.txt";

constexpr int kOpenAttempts = 3;
constexpr std::chrono::milliseconds kAttemptWait{500};
// How often a writer looks again while another holds the file: soon at first (a trim holds it
// for microseconds), then less often (another program may hold it for long).
constexpr std::chrono::microseconds kFirstLockPoll{20};
constexpr std::chrono::microseconds kLongestLockPoll{2000};
// The log names the accounts: only its owner reads it.
constexpr mode_t kLogMode = 0600;
// How often VerboseLog and LogSizeLimit are read again.
constexpr long long kSettingsReadSeconds = 60;

// What a line shows of its source and of its text, in bytes (control characters shown).
constexpr std::size_t kMaxSourceBytes = 15;
constexpr std::size_t kMaxTextBytes = 170;

constexpr int kDefaultLimitKb = 20;
constexpr int kSmallestLimitKb = 4;
// The largest limit whose byte count still fits a DWORD.
constexpr int kLargestLimitKb = static_cast<int>(0xFFFFFFFFu / 1024);
// A trim frees at least kTrimReserve bytes, so the smallest limit never trims, and at least
// 1 / kTrimStepDivisor of the limit, so that each byte appended costs at most
// (kTrimStepDivisor - 1) bytes moved whatever the limit: freeing a fixed 4 KB would move the
// whole limit for every 4 KB of lines. Limits up to 32 KB (the default 20 KB among them) free
// kTrimReserve.
constexpr off_t kTrimReserve = 4096;
constexpr off_t kTrimStepDivisor = 8;
// What a trim reads and writes at once (on the writer's stack).
constexpr std::size_t kTrimPiece = 16 * 1024;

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

// Takes the lock (LOCK_SH or LOCK_EX), waiting at most kAttemptWait for another holder to let go.
bool LockWithin(int fd, int kind)
{
    auto deadline = std::chrono::steady_clock::now() + kAttemptWait;
    for (auto poll = kFirstLockPoll;; poll = std::min(poll * 2, kLongestLockPoll)) {
        if (flock(fd, kind | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(poll);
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

// The line made at `when`: date, time, level word, source and text, ending in exactly one LF, as
// the lines of a Linux text file do, so that grep, sed and awk see no CR in them (a text that ends
// in CR LF or LF gets no second line end). The source and the text come from anywhere (a peer's
// reply, a line of a file): their control characters are shown, never written, so that no text
// acts on a terminal that shows the log or makes a line of its own.
std::string FormatLine(std::time_t when, const char* levelWord, const char* source, const char* text)
{
    std::tm local{};
    localtime_r(&when, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);

    std::string_view body = text ? text : "";
    if (body.ends_with('\n'))
        body.remove_suffix(body.ends_with("\r\n") ? 2 : 1);
    const std::string shownSource =
        qv::resources::ShowControlCharacters(source && *source ? source : "<Unknown>", kMaxSourceBytes);
    const std::string shownText = qv::resources::ShowControlCharacters(body, kMaxTextBytes);
    // 8 + 1 + 8 + 1 + 10 + 1 + 15 + 1 + 170 bytes at most, and the line end.
    char line[256];
    int n = std::snprintf(line, sizeof line, "%8s %8s %-10.10s %s\t%s\n", date, time, levelWord, shownSource.c_str(),
                          shownText.c_str());
    return std::string(line, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1)));
}

// The log files this thread has open, by path. Each thread has descriptors of its own, so that
// the lock one thread takes is its own and holds against the other threads too. Closed when the
// thread ends; a child process made by fork opens its own.
class ThreadLogFiles {
public:
    ~ThreadLogFiles() { CloseAll(); }

    // The thread's descriptor of path, opened now when needed; -1 when it cannot be opened.
    int Get(const std::string& path)
    {
        if (m_generation != g_forks.load(std::memory_order_relaxed)) {
            CloseAll();
            m_generation = g_forks.load(std::memory_order_relaxed);
        }
        for (const Entry& entry : m_entries) {
            if (entry.path == path)
                return entry.fd;
        }
        int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, kLogMode);
        if (fd < 0)
            return -1;
        // A log that an older version left readable by others.
        struct stat st {};
        if (fstat(fd, &st) == 0 && (st.st_mode & 077) != 0 && st.st_uid == geteuid())
            (void)fchmod(fd, kLogMode);
        m_entries.push_back({path, fd});
        return fd;
    }

    void Forget(const std::string& path)
    {
        std::erase_if(m_entries, [&path](const Entry& entry) {
            if (entry.path != path)
                return false;
            close(entry.fd);
            return true;
        });
    }

    // Counts the forks, so that a child does not share its parent's descriptors (and locks).
    static void AfterFork() { g_forks.fetch_add(1, std::memory_order_relaxed); }

private:
    struct Entry {
        std::string path;
        int fd;
    };

    void CloseAll()
    {
        for (const Entry& entry : m_entries)
            close(entry.fd);
        m_entries.clear();
    }

    static inline std::atomic<unsigned> g_forks{0};
    std::vector<Entry> m_entries;
    unsigned m_generation = 0;
};

ThreadLogFiles& ThisThreadsFiles()
{
    static const int registered = pthread_atfork(nullptr, nullptr, &ThreadLogFiles::AfterFork);
    (void)registered;
    thread_local ThreadLogFiles files;
    return files;
}

long long SteadySeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CLogFile::CLogFile()
{
    OpenKey();
    m_path = InstallFolder();
    if (m_path.empty() || m_path.back() != '/')
        m_path += '/';
    m_path += kLogFileName;
    ReadSettings();
}

void CLogFile::OpenKey()
{
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE, &m_key);
    if (rc != ERROR_SUCCESS)
        m_key = nullptr;
    m_keyUnreadable = rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND;
}

void CLogFile::ReadSettings()
{
    m_verbose.store(ReadByteSetting("VerboseLog", 0) != 0);
    m_limit.store(ReadSizeLimit());
    m_nextSettingsRead.store(SteadySeconds() + kSettingsReadSeconds);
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

bool CLogFile::IsLevelEnabled(int level) const
{
    if (level >= 2 && level <= 4)
        return true;
    return m_verbose.load();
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

DWORD CLogFile::ReadSizeLimit()
{
    int kb = kDefaultLimitKb;
    if (m_key) {
        DWORD value = 0;
        DWORD type = REG_NONE, size = sizeof value;
        LONG rc = RegQueryValueExA(m_key, "LogSizeLimit", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        if (rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value)
            kb = static_cast<int>(value);
        else if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND && rc != ERROR_MORE_DATA)
            return 0; // the store could not be read: the limit is unknown, not the default
    } else if (m_keyUnreadable) {
        return 0;
    }
    if (kb <= 0)
        kb = kDefaultLimitKb;
    kb = std::clamp(kb, kSmallestLimitKb, kLargestLimitKb);
    return static_cast<DWORD>(kb) * 1024u;
}

void CLogFile::RefreshSettings()
{
    if (SteadySeconds() < m_nextSettingsRead.load())
        return;
    std::lock_guard lock(m_keyLock);
    if (SteadySeconds() < m_nextSettingsRead.load())
        return; // another thread has just read them
    if (!m_key)
        OpenKey(); // the key may have come since (the install step) or be readable again
    ReadSettings();
}

DWORD CLogFile::GetSizeLimit()
{
    RefreshSettings();
    return m_limit.load();
}

bool CLogFile::TrimToLimit(int file)
{
    const off_t limit = static_cast<off_t>(GetSizeLimit());
    struct stat st {};
    if (limit == 0 || fstat(file, &st) != 0 || st.st_size < limit)
        return false;
    const off_t keep = limit - std::max(kTrimReserve, limit / kTrimStepDivisor);
    if (keep <= 0)
        return false;
    // The text is looked at and moved a piece at a time: a trim takes as little memory at the
    // largest limit (4 GB) as at the smallest, so it never has to be skipped for want of it.
    char piece[kTrimPiece];
    auto pieceAt = [&](off_t at) { return static_cast<std::size_t>(std::min<off_t>(kTrimPiece, st.st_size - at)); };
    // Keep whole lines: the text after the first line break of the last `keep` bytes, or all of
    // them when they hold none.
    const off_t from = st.st_size - keep;
    off_t start = from;
    for (off_t at = from; at < st.st_size;) {
        const std::size_t n = pieceAt(at);
        if (!ReadAll(file, piece, n, at))
            return true; // nothing has been changed
        if (const void* lf = std::memchr(piece, '\n', n)) {
            start = at + (static_cast<const char*>(lf) - piece) + 1;
            break;
        }
        at += static_cast<off_t>(n);
    }
    // Writes at an offset go to the end while the descriptor appends.
    int flags = fcntl(file, F_GETFL);
    bool appending = flags >= 0 && (flags & O_APPEND) != 0;
    if (appending && fcntl(file, F_SETFL, flags & ~O_APPEND) != 0)
        return true;
    // Forward, piece by piece: the kept text lies after the place it moves to.
    off_t moved = 0;
    for (off_t at = start; at < st.st_size;) {
        const std::size_t n = pieceAt(at);
        if (!ReadAll(file, piece, n, at) || !WriteAll(file, piece, n, moved))
            break;
        at += static_cast<off_t>(n);
        moved += static_cast<off_t>(n);
    }
    // Also after a failed piece: the file then holds what was moved, which begins a line, and
    // no stale bytes after it. A file that could not be cut is cut at the next trim.
    (void)ftruncate(file, moved);
    if (appending)
        (void)fcntl(file, F_SETFL, flags);
    return true;
}

CLogFile::Append CLogFile::AppendOnce(const LineBlock& block, std::size_t first, std::size_t* next)
{
    *next = first;
    ThreadLogFiles& files = ThisThreadsFiles();
    int fd = files.Get(m_path);
    if (fd < 0)
        return Append::NotOpened;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_nlink == 0) {
        files.Forget(m_path); // removed or replaced: the next attempt opens the file at the path
        return Append::Busy;
    }
    // Only a file that has reached the limit needs the exclusive lock; one that reaches it while
    // these lines are appended is trimmed before the next line.
    const off_t limit = static_cast<off_t>(GetSizeLimit());
    bool trim = limit != 0 && st.st_size >= limit;
    if (!LockWithin(fd, trim ? LOCK_EX : LOCK_SH))
        return Append::Busy; // the wait for the lock was this attempt's pause
    off_t size = st.st_size;
    if (trim) {
        TrimToLimit(fd);
        size = fstat(fd, &st) == 0 ? st.st_size : limit;
    }
    // The first line goes whatever the size; each next one only onto a file below the limit.
    const std::size_t from = first == 0 ? 0 : block.ends[first - 1];
    std::size_t last = first;
    size += static_cast<off_t>(block.ends[last] - from);
    while (last + 1 < block.ends.size() && (limit == 0 || size < limit)) {
        ++last;
        size += static_cast<off_t>(block.ends[last] - block.ends[last - 1]);
    }
    (void)WriteAll(fd, block.text.data() + from, block.ends[last] - from, -1);
    flock(fd, LOCK_UN);
    *next = last + 1;
    return Append::Done;
}

void CLogFile::AppendLines(const LineBlock& block)
{
    int attempt = 1;
    for (std::size_t line = 0; line < block.ends.size();) {
        Append result = AppendOnce(block, line, &line);
        if (result == Append::Done) {
            attempt = 1;
            continue;
        }
        if (++attempt > kOpenAttempts)
            return; // dropped: logging never stops the caller
        if (result == Append::NotOpened)
            std::this_thread::sleep_for(kAttemptWait);
    }
}

void CLogFile::AddLine(LineBlock* block, std::time_t when, int level, const char* source, const char* text)
{
    if (!IsLevelEnabled(level))
        return;
    if (level >= 3)
        qv::resources::EchoLogLine(source && *source ? source : "<Unknown>", text);
    block->text += FormatLine(when, LevelName(level), source, text);
    block->ends.push_back(block->text.size());
}

void CLogFile::Write(int level, const char* source, const char* text)
{
    RefreshSettings();
    LineBlock block;
    AddLine(&block, std::time(nullptr), level, source, text);
    AppendLines(block);
}

void CLogFile::WriteLines(const char* source, std::span<const TimedLine> lines)
{
    RefreshSettings();
    LineBlock block;
    block.ends.reserve(lines.size());
    for (const TimedLine& line : lines)
        AddLine(&block, line.when, line.level, source, line.text.c_str());
    AppendLines(block);
}
