#include "mailstore/CNamedLogFile.h"

CNamedLogFile::CNamedLogFile(const char* source)
{
    SetSource(source);
}

void CNamedLogFile::SetSource(const char* source)
{
    m_source = source ? source : "";
    if (m_source.ByteLength() > kMaxSource)
        m_source.SetMaxLength(kMaxSource); // whole characters only
}

void CNamedLogFile::Log(const char* text, int level)
{
    if (text)
        Write(level, m_source, text);
}

void CNamedLogFile::Error(const char* text) { Log(text, 4); }
void CNamedLogFile::Warning(const char* text) { Log(text, 3); }
void CNamedLogFile::Event(const char* text) { Log(text, 2); }
void CNamedLogFile::Verbose(const char* text) { Log(text, 1); }
void CNamedLogFile::Trace(const char* text) { Log(text, 0); }

void CNamedLogFile::LogLines(std::span<const TimedLine> lines)
{
    WriteLines(m_source, lines);
}
