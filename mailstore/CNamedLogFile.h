#pragma once
// CNamedLogFile: a log writer that remembers its module's source name and offers one member
// per level.

#include "charstring/CharString.h"
#include "mailstore/CLogFile.h"

class CNamedLogFile : public CLogFile {
public:
    // Source names are kept to their first kMaxSource bytes (whole characters).
    static constexpr unsigned long kMaxSource = 259;

    explicit CNamedLogFile(const char* source);

    // Null or "" means no source ("<Unknown>" in the lines).
    void SetSource(const char* source);
    // A null text writes nothing.
    void Log(const char* text, int level);
    void Error(const char* text);
    void Warning(const char* text);
    void Event(const char* text);
    void Verbose(const char* text);
    void Trace(const char* text);
    // Lines made earlier, written together under this source (CLogFile::WriteLines).
    void LogLines(std::span<const TimedLine> lines);

private:
    CharString m_source;
};
