#include "host/HostLog.h"

#include "interfaces/IUtility.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qv::host {

void HostLogText(IUtility* utility, int level, const std::string& text)
{
    if (utility)
        utility->Log(level, kLogSource, text.c_str());
    else
        qv::resources::WriteErrorLine(std::string(kLogSource) + ": " + text);
}

void HostLogV(IUtility* utility, int level, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, args);
    HostLogText(utility, level, text.data());
}

void HostLog(IUtility* utility, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HostLogV(utility, level, format, args);
    va_end(args);
}

namespace {

// The longest start of text, at most limit bytes, that ends before a blank (the blank left out),
// or at a character's end when no blank is there: its length.
std::size_t LineBreak(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    const std::size_t blank = text.rfind(' ', limit);
    if (blank != std::string::npos && blank > 0)
        return blank;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end; // not inside a UTF-8 character
    return end > 0 ? end : limit;
}

} // namespace

std::vector<std::string> MessageBoxLogLines(const std::string& caption, const std::string& text)
{
    std::vector<std::string> lines;
    std::string prefix = "Message box \"" + caption + "\": ";
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        while (!line.empty()) {
            const std::size_t room = kLogTextChars > prefix.size() ? kLogTextChars - prefix.size() : 1;
            const std::size_t cut = LineBreak(line, room);
            lines.push_back(prefix + line.substr(0, cut));
            prefix.clear();
            line.erase(0, cut);
            line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
        }
    }
    if (lines.empty())
        lines.push_back(prefix);
    return lines;
}

void LogMessageBox(IUtility* utility, const std::string& caption, const std::string& text)
{
    for (const std::string& line : MessageBoxLogLines(caption, text))
        HostLogText(utility, 3, line);
}

} // namespace qv::host
