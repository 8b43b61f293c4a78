#include "webmail/BufferString.h"

#include <cstring>

namespace qv::webmail {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace qv::webmail

BOOL BufferString::AssignText(const char* text)
{
    return Assign(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
}

BOOL BufferString::AssignBytes(const void* bytes, int n)
{
    return Assign(bytes, n);
}

BOOL BufferString::AppendText(const char* text)
{
    return text ? Append(text, static_cast<int>(std::strlen(text))) : TRUE;
}

bool BufferString::Equals(const char* text) const
{
    return text && View() == text;
}

bool BufferString::EqualsNoCase(const char* text) const
{
    return text && qv::webmail::EqualsNoCase(View(), text);
}

bool BufferString::StartsWith(const char* text, int n) const
{
    if (n < 1 || !text || Length() < n || std::strlen(text) < static_cast<std::size_t>(n))
        return false;
    return std::memcmp(Data(), text, static_cast<std::size_t>(n)) == 0;
}

bool BufferString::StartsWithNoCase(const char* text, int n) const
{
    if (n < 1 || !text || Length() < n || std::strlen(text) < static_cast<std::size_t>(n))
        return false;
    return qv::webmail::EqualsNoCase(View().substr(0, static_cast<std::size_t>(n)),
                                     std::string_view(text, static_cast<std::size_t>(n)));
}
