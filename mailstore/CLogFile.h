#pragma once
// CLogFile: the writer of the one shared text log, "Quorvex log.txt" in the installation folder.
//
// No file stays open between lines: every line opens the file, takes its exclusive lock, trims
// the file when it has reached its size limit, appends the line and closes it. So any number of
// processes and threads share the file without losing or mixing lines. A writer that cannot have
// the file within 3 attempts 500 ms apart drops its line without a word: logging never stops
// the caller.
//
// Line format: "%8s %8s %-10.10s %-.15s\t%-.170s" of the local date (MM/DD/YY), the local time
// (HH:MM:SS), the level word, the source name ("<Unknown>" when none) and the text, ending in
// CR LF.
//
// Settings under HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex": "Install Directory" (read once,
// at construction), VerboseLog and LogSizeLimit (read again for every line, so a change made by
// the console takes effect at the next line in every process).

#include "platform/registry/Registry.h"
#include "platform/wintypes.h"

#include <string>

class CLogFile {
public:
    CLogFile();
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Writes one line when the level is enabled. Nothing is returned or thrown.
    void Write(int level, const char* source, const char* text);

    // "Install Directory" of the product key into buffer; "" when it cannot be read, is not a
    // REG_SZ or does not fit (the result is then the registry's, e.g. ERROR_MORE_DATA).
    virtual LONG GetInstallDirectory(char* buffer, DWORD size);

    // "Error" (4), "Warning" (3), "Event" (2), "Verbose" (1), "" for any other level.
    static const char* LevelName(int level);
    // Levels 2 to 4 always; every other level only while VerboseLog is non-zero.
    bool IsLevelEnabled(int level);

    // Opens the log locked for this writer, trimmed and positioned at its end; -1 on failure.
    int OpenForAppend();
    // Cuts a file that has reached the limit down to the text after the first line break within
    // its last (limit - 4 KB) bytes. True when a trim took place or was attempted.
    bool TrimToLimit(int file);
    // LogSizeLimit in bytes: 0, negative or missing count as 20 KB, 1 to 3 as 4 KB.
    DWORD GetSizeLimit();
    BYTE ReadByteSetting(const char* name, BYTE defaultValue);
    int ReadDwordSetting(const char* name, int defaultValue);

    // The full path of the log file, fixed at construction.
    const std::string& GetPath() const { return m_path; }

private:
    std::string InstallFolder();

    HKEY m_key = nullptr;
    std::string m_path;
};
