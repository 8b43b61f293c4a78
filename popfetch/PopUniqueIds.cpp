#include "popfetch/PopUniqueIds.h"

#include <charconv>
#include <cstdio>

namespace qv::pop {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// A decimal number at the start of text (after blanks); the rest follows in *rest.
bool TakeNumber(std::string_view text, long* value, std::string_view* rest)
{
    text = SkipBlanks(text);
    const char* end = text.data() + text.size();
    auto [next, error] = std::from_chars(text.data(), end, *value);
    if (error != std::errc() || next == text.data())
        return false;
    *rest = text.substr(static_cast<std::size_t>(next - text.data()));
    return true;
}

} // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

bool ParseStatReply(std::string_view line, long* count)
{
    std::size_t blank = line.find_first_of(" \t");
    std::string_view rest;
    return blank != std::string_view::npos && TakeNumber(line.substr(blank), count, &rest) && *count >= 0 &&
           (rest.empty() || IsBlank(rest.front()));
}

bool ParseUidlLine(std::string_view line, long* number, std::string* id)
{
    std::string_view rest;
    if (!TakeNumber(line, number, &rest) || *number <= 0 || rest.empty() || !IsBlank(rest.front()))
        return false;
    rest = SkipBlanks(rest);
    std::size_t end = rest.find_first_of(" \t");
    id->assign(rest.substr(0, end));
    return !id->empty();
}

bool ParseListLine(std::string_view line, long* number, std::uint64_t* size)
{
    std::string_view rest;
    if (!TakeNumber(line, number, &rest) || *number <= 0 || rest.empty() || !IsBlank(rest.front()))
        return false;
    rest = SkipBlanks(rest);
    auto [next, error] = std::from_chars(rest.data(), rest.data() + rest.size(), *size);
    return error == std::errc() && next != rest.data();
}

void HeaderIdScanner::Line(std::string_view line)
{
    if (m_fields.Skips(line))
        return;
    for (unsigned char c : line) {
        m_digest ^= c;
        m_digest *= 1099511628211ull;
    }
    m_digest ^= '\n';
    m_digest *= 1099511628211ull;
    if (m_seen || !StartsWithNoCase(line, "Message-ID"))
        return;
    m_seen = true;
    std::size_t open = line.find('<');
    std::size_t close = line.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open + 1)
        m_messageId.assign(line.substr(open + 1, close - open - 1));
}

std::string HeaderIdScanner::DigestId() const
{
    char text[20];
    std::snprintf(text, sizeof text, "#%016llx", static_cast<unsigned long long>(m_digest));
    return text;
}

} // namespace qv::pop
