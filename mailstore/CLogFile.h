#pragma once
// CLogFile: the writer of the one shared text log, "Quorvex log.txt" in the installation folder.
//
// Any number of processes and threads append to the file at once, and every line ends up whole:
// each line is one write to the end of the file (O_APPEND) under a shared lock (flock), which
// writers take together without waiting for one another. Trimming the file, which rewrites it,
// takes the lock exclusively. Each thread keeps the file open between its lines (so that the
// lock of one thread is not the lock of another); a file that was removed or replaced is opened
// anew. A writer that cannot have the file within 3 attempts 500 ms apart drops its line without
// a word: logging never stops the caller. The file is readable by its owner only (0600), since it
// names the accounts; an older log that others could read is made so at its first line.
//
// Line format: "%8s %8s %-10.10s %-.15s\t%-.170s" of the local date (MM/DD/YY), the local time
// (HH:MM:SS), the level word, the source name ("<Unknown>" when none) and the text, ending in
// LF. The control characters of the source and the text are shown, not written (a line break
// within the text as "\n", ESC as "\x1b"; qv::resources::ShowControlCharacters), and count as
// the bytes that show them; a line break that ends the text is the line's own. A log that an older version wrote keeps its CR LF lines; trimming looks for LF only, so a
// file that holds both kinds is cut at whole lines too.
//
// Settings under HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex": "Install Directory", read once, at
// construction; VerboseLog and LogSizeLimit, read at construction and again at most once a
// minute (never per line), so that a change made in the console reaches a running writer. A size
// limit that could not be read (the registry store cannot be read) is not taken to be the
// default: the log is then not trimmed at all until the limit can be read.

#include "platform/registry/Registry.h"
#include "platform/wintypes.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class CLogFile {
public:
    CLogFile();
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Writes one line when the level is enabled. Nothing is returned or thrown.
    void Write(int level, const char* source, const char* text);

    // A line made earlier, for WriteLines: the time it was made, its level and its text.
    struct TimedLine {
        std::time_t when = 0;
        int level = 0;
        std::string text;
    };
    // Writes the lines in their order as Write writes each (its level, the echo, the size limit,
    // the drop when the file cannot be had), each dated with its own time, in as few appends as
    // the limit allows: a file that has reached the limit is still trimmed before the next line.
    // For a writer that gathers the lines of many threads and writes them together.
    void WriteLines(const char* source, std::span<const TimedLine> lines);

    // "Install Directory" of the product key into buffer; "" when it cannot be read, is not a
    // REG_SZ or does not fit (the result is then the registry's, e.g. ERROR_MORE_DATA).
    virtual LONG GetInstallDirectory(char* buffer, DWORD size);

    // "Error" (4), "Warning" (3), "Event" (2), "Verbose" (1), "" for any other level.
    static const char* LevelName(int level);
    // Levels 2 to 4 always; every other level only when VerboseLog was non-zero when last read.
    bool IsLevelEnabled(int level) const;

    // The size limit in bytes: LogSizeLimit KB, where 0, negative, missing or not a REG_DWORD
    // count as 20 KB and 1 to 3 as 4 KB. 0 while the limit could not be read.
    DWORD GetSizeLimit();
    // Cuts a file that has reached the limit down to the text after the first line break within
    // its last (limit - step) bytes, where the step is the larger of 4 KB and an eighth of the
    // limit (4 KB up to a 32 KB limit; a 4 KB limit never trims): the room a trim makes grows
    // with what it moves, so a line costs the same at any limit. The text moves to the start in
    // pieces of a few kilobytes (whatever the limit, a trim needs no more memory than that). The
    // file must be open for reading and writing and locked exclusively. True when a trim took
    // place or was attempted.
    bool TrimToLimit(int file);

    // One value of the product key, queried now; the default when it is missing, of another
    // type or cannot be read.
    BYTE ReadByteSetting(const char* name, BYTE defaultValue);
    int ReadDwordSetting(const char* name, int defaultValue);

    // The full path of the log file, fixed at construction.
    const std::string& GetPath() const { return m_path; }

private:
    std::string InstallFolder();
    // Opens the product key into m_key (null when it cannot be opened) and sets m_keyUnreadable.
    void OpenKey();
    // Reads VerboseLog and LogSizeLimit now, and the time of the next reading.
    void ReadSettings();
    // LogSizeLimit in bytes; 0 when the registry store could not be read.
    DWORD ReadSizeLimit();
    // Reads VerboseLog and LogSizeLimit again when the last reading is a minute old.
    void RefreshSettings();
    enum class Append { Done, NotOpened, Busy };
    // Formatted lines one after the other, and where each of them ends.
    struct LineBlock {
        std::string text;
        std::vector<std::size_t> ends;
    };
    // Adds the line made at when to *block when its level is enabled (and echoes a warning or an
    // error), as Write writes it.
    void AddLine(LineBlock* block, std::time_t when, int level, const char* source, const char* text);
    // Appends the lines in as few appends as the size limit allows; what cannot be appended
    // within kOpenAttempts tries in a row is dropped.
    void AppendLines(const LineBlock& block);
    // Appends the line that begins at text[ends[first - 1]] (text[0] for the first), and the
    // lines after it as long as the file stays below the limit, in one write under the shared
    // lock (or, when the file has reached the limit, under the exclusive lock after trimming).
    // *next: the first line not appended.
    Append AppendOnce(const LineBlock& block, std::size_t first, std::size_t* next);

    HKEY m_key = nullptr;
    bool m_keyUnreadable = false; // the product key could not be opened for another reason than its absence
    std::string m_path;
    std::atomic<bool> m_verbose{false};
    std::atomic<DWORD> m_limit{0};
    std::atomic<long long> m_nextSettingsRead{0}; // steady-clock seconds
    std::mutex m_keyLock;                          // the key while the settings are read again
};
