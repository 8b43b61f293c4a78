// HtmlElement::ExtractText and HtmlElement::DecodeEntity: the plain text of an HTML fragment.

#include "webmail/HtmlElement.h"

#include <cstring>

namespace {

struct NamedEntity {
    const char* name;
    const char* text;
};

constexpr NamedEntity kEntities[] = {
    {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&nbsp;", " "},
};

// The 256 one-byte texts that numeric entities decode to.
const char* ByteText(int value)
{
    static char texts[256][2];
    static bool filled = [] {
        for (int i = 0; i < 256; ++i)
            texts[i][0] = static_cast<char>(i);
        return true;
    }();
    (void)filled;
    return texts[value];
}

const char* DecodeNumeric(const char* at, int* length)
{
    int value = 0, digits = 0;
    const char* p = at + 2;
    while (digits < 3 && *p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || *p != ';' || value >= 256)
        return nullptr;
    if (length)
        *length = static_cast<int>(p + 1 - at);
    return ByteText(value);
}

} // namespace

const char* HtmlElement::DecodeEntity(const char* at, int* length)
{
    if (!at || at[0] != '&')
        return nullptr;
    if (at[1] == '#')
        return DecodeNumeric(at, length);
    for (const NamedEntity& entity : kEntities) {
        std::size_t n = std::strlen(entity.name);
        if (std::strncmp(at, entity.name, n) == 0) {
            if (length)
                *length = static_cast<int>(n);
            return entity.text;
        }
    }
    return nullptr;
}

BOOL HtmlElement::ExtractText(BufferString& out, const char* html, BOOL dropLineBreaks)
{
    return ExtractText(out, std::string_view(html ? html : ""), dropLineBreaks);
}

BOOL HtmlElement::ExtractText(BufferString& out, std::string_view html, BOOL dropLineBreaks)
{
    // The fragment is copied so that an entity at its end is read with a terminator after it.
    std::string text(html);
    std::string plain;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            depth = depth > 0 ? depth - 1 : 0;
        } else if (c == '\n') {
            if (depth == 0 && !dropLineBreaks)
                plain += "\r\n";
        } else if (c == '&') {
            int length = 0;
            const char* decoded = depth == 0 ? DecodeEntity(text.c_str() + i, &length) : nullptr;
            if (decoded) {
                plain.append(decoded, decoded[0] ? std::strlen(decoded) : 1);
                i += static_cast<std::size_t>(length) - 1;
            } else if (depth == 0) {
                plain += '&';
            }
        } else if (c != '\r' && depth == 0) {
            plain += c;
        }
    }
    return out.AssignBytes(plain.data(), static_cast<int>(plain.size()));
}
