#include "parser/HtmlLinkEdit.h"

#include <cctype>
#include <cstdio>
#include <strings.h>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::string Lowered(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Where the link value of one tag lies; positions index the page (the tag is [begin, end), its
// ">" at end).
struct LinkValue {
    std::size_t begin = 0;
    std::size_t end = 0;   // one past the value
    char quote = 0;        // the opening quote, 0 for an unquoted value
    std::size_t rest = 0;  // where the text after the value begins (after a closing quote)
    bool endedAtSpace = false;
};

class TagReader {
public:
    TagReader(std::string_view lower, std::size_t begin, std::size_t end) : m_lower(lower), m_pos(begin), m_end(end) {}

    // The value of the first attribute named name that begins at or after from.
    std::optional<LinkValue> FindAttribute(std::string_view name, std::size_t from)
    {
        SkipWord(); // the element's name
        while (NextAttribute()) {
            std::optional<LinkValue> value = ReadValue();
            if (value && m_nameBegin >= from && m_lower.substr(m_nameBegin, m_nameEnd - m_nameBegin) == name)
                return value;
        }
        return std::nullopt;
    }

private:
    void SkipWord()
    {
        while (m_pos < m_end && !IsSpace(m_lower[m_pos]))
            ++m_pos;
    }
    void SkipSpace()
    {
        while (m_pos < m_end && IsSpace(m_lower[m_pos]))
            ++m_pos;
    }
    // Reads the next attribute name; false at the end of the tag.
    bool NextAttribute()
    {
        while (m_pos < m_end && (IsSpace(m_lower[m_pos]) || m_lower[m_pos] == '/'))
            ++m_pos;
        if (m_pos >= m_end)
            return false;
        m_nameBegin = m_pos;
        while (m_pos < m_end && !IsSpace(m_lower[m_pos]) && m_lower[m_pos] != '=')
            ++m_pos;
        m_nameEnd = m_pos;
        return true;
    }
    // Reads "= value" after a name; nullopt (and nothing read) for an attribute without one.
    std::optional<LinkValue> ReadValue()
    {
        std::size_t after = m_pos;
        SkipSpace();
        if (m_pos >= m_end || m_lower[m_pos] != '=') {
            m_pos = after;
            return std::nullopt;
        }
        ++m_pos;
        SkipSpace();
        LinkValue value;
        if (m_pos < m_end && (m_lower[m_pos] == '"' || m_lower[m_pos] == '\'')) {
            value.quote = m_lower[m_pos];
            value.begin = ++m_pos;
            while (m_pos < m_end && m_lower[m_pos] != value.quote)
                ++m_pos;
            value.end = m_pos;
            value.rest = m_pos < m_end ? m_pos + 1 : m_end;
        } else {
            value.begin = m_pos;
            SkipWord();
            value.end = m_pos;
            value.endedAtSpace = m_pos < m_end;
            value.rest = value.endedAtSpace ? m_pos + 1 : m_end;
        }
        m_pos = value.rest;
        return value;
    }

    std::string_view m_lower;
    std::size_t m_pos;
    std::size_t m_end;
    std::size_t m_nameBegin = 0;
    std::size_t m_nameEnd = 0;
};

// The link of the tag [begin, end) of the page, when it has one.
std::optional<LinkValue> FindLink(std::string_view lower, std::size_t begin, std::size_t end)
{
    std::string_view tag = lower.substr(begin, end - begin);
    std::size_t word = tag.find("body");
    std::string_view attribute = "background";
    std::size_t wordLength = 4;
    if (word == std::string_view::npos) {
        word = tag.find("img");
        attribute = "src";
        wordLength = 3;
    }
    if (word == std::string_view::npos)
        return std::nullopt;
    return TagReader(lower, begin, end).FindAttribute(attribute, begin + word + wordLength);
}

std::string QuotesEscaped(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '"')
            escaped += "&quot;";
        else
            escaped += c;
    }
    return escaped;
}

// The double-quoted address that replaces a link value.
std::string QuotedAddress(const LinkTarget& target)
{
    if (target.kind == LinkTarget::Kind::StoredFile)
        return "\"file:" + FileAddressPath(target.text) + "\"";
    bool plain = StartsWithNoCase(target.text, "http:") || StartsWithNoCase(target.text, "this_message:/");
    return std::string("\"") + (plain ? "" : "file:") + QuotesEscaped(target.text) + "\"";
}

} // namespace

std::string FileAddressPath(std::string_view path)
{
    std::string out;
    for (char c : path) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~' || c == ':') {
            out += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        }
    }
    return out;
}

bool RewriteHtmlLinks(std::string_view html, LinkLookup& lookup, std::string* out)
{
    const std::string lower = Lowered(html);
    out->clear();
    out->reserve(html.size() + html.size() / 8);
    std::size_t pos = 0;
    for (;;) {
        std::size_t open = lower.find('<', pos);
        std::size_t close = open == std::string::npos ? open : lower.find('>', open + 1);
        if (close == std::string::npos) {
            out->append(html.substr(pos));
            return true;
        }
        std::optional<LinkValue> link = FindLink(lower, open + 1, close);
        if (!link) {
            out->append(html.substr(pos, close + 1 - pos));
            pos = close + 1;
            continue;
        }
        std::string_view value = html.substr(link->begin, link->end - link->begin);
        if (StartsWithNoCase(value, "cid:"))
            value.remove_prefix(4);
        std::optional<LinkTarget> target = lookup.Find(std::string(value));
        if (!target)
            return false;
        out->append(html.substr(pos, link->begin - (link->quote ? 1 : 0) - pos));
        out->append(QuotedAddress(*target));
        std::string_view rest = html.substr(link->rest, close - link->rest);
        if (link->endedAtSpace && !rest.empty() && !IsSpace(rest.front()))
            out->push_back(' ');
        out->append(rest);
        out->push_back('>');
        pos = close + 1;
    }
}
