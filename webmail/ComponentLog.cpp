#include "webmail/ComponentLog.h"

#include "mailstore/CLogFile.h"
#include "webmail/WebMailBuild.h"

#include <cstdarg>
#include <cstdio>

namespace {

CLogFile& SharedWriter()
{
    static CLogFile writer;
    return writer;
}

std::string Cleaned(const char* text)
{
    std::string line = qv::webmail::HideUserInfo(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return line;
}

} // namespace

ComponentLog::ComponentLog()
    : m_source(CurrentWebMailBuild().logSource)
{
}

ComponentLog::ComponentLog(const char* source)
    : m_source(source)
{
}

void ComponentLog::Write(int level, const char* text) const
{
    if (!text)
        return;
    SharedWriter().Write(level, m_source, Cleaned(text).c_str());
}

void ComponentLog::Format(int level, const char* format, ...) const
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Write(level, text);
}

std::string ComponentLog::Path()
{
    return SharedWriter().GetPath();
}

std::string qv::webmail::HideUserInfo(std::string text)
{
    constexpr std::string_view kSchemeEnd = "://";
    constexpr std::string_view kHidden = "***";
    for (std::size_t at = text.find(kSchemeEnd); at != std::string::npos; at = text.find(kSchemeEnd, at + 1)) {
        std::size_t start = at + kSchemeEnd.size();
        std::size_t end = text.find_first_of("/?#\"' \t\r\n<>", start);
        std::size_t sign = text.rfind('@', end == std::string::npos ? std::string::npos : end - 1);
        if (sign == std::string::npos || sign < start || (end != std::string::npos && sign >= end))
            continue;
        text.replace(start, sign - start, kHidden);
    }
    return text;
}
