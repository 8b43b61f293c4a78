#include "webmail/HtmlTag.h"

namespace {

using qv::webmail::StartsWithNoCase;

std::size_t SkipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && HtmlTag::IsBlank(text[at]))
        ++at;
    return at;
}

// The end of an attribute's name: the first blank or "=".
std::size_t NameEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && !HtmlTag::IsBlank(text[at]) && text[at] != '=')
        ++at;
    return at;
}

struct ValueSpan {
    std::size_t begin = 0; // the value's text
    std::size_t end = 0;
    std::size_t next = 0;  // where the next attribute may begin
};

// The value after an attribute's name (which ends at at): blanks, "=", blanks, then a quoted
// value up to the same quote (or the end) or a bare value up to the next blank. Without "=" the
// value is empty.
ValueSpan ReadValue(std::string_view text, std::size_t at)
{
    ValueSpan span{at, at, at};
    std::size_t p = SkipBlanks(text, at);
    if (p >= text.size() || text[p] != '=')
        return span;
    p = SkipBlanks(text, p + 1);
    if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
        std::size_t close = text.find(text[p], p + 1);
        span.begin = p + 1;
        span.end = close == std::string_view::npos ? text.size() : close;
        span.next = close == std::string_view::npos ? text.size() : close + 1;
        return span;
    }
    std::size_t end = p;
    while (end < text.size() && !HtmlTag::IsBlank(text[end]))
        ++end;
    return {p, end, end};
}

} // namespace

void HtmlTag::Reset()
{
    m_id = TagUnknown;
    m_closing = false;
    m_tagText.Empty();
    m_attributes.Empty();
}

BOOL HtmlTag::Parse(std::string_view text)
{
    Reset();
    if (SkipBlanks(text, 0) >= text.size())
        return FALSE;
    std::size_t open = text.find('<');
    std::size_t close = open == std::string_view::npos ? open : text.find('>', open + 1);
    if (close == std::string_view::npos)
        return FALSE;
    std::string_view tag = text.substr(open, close - open + 1);
    m_tagText.AssignBytes(tag.data(), static_cast<int>(tag.size()));

    std::size_t nameStart = SkipBlanks(tag, 1);
    if (nameStart < tag.size() && tag[nameStart] == '/') {
        m_closing = true;
        nameStart = SkipBlanks(tag, nameStart + 1);
    }
    std::size_t space = tag.find(' ', nameStart);
    std::size_t nameEnd = space == std::string_view::npos ? tag.size() - 1 : space;
    std::string_view name = tag.substr(nameStart, nameEnd > nameStart ? nameEnd - nameStart : 0);
    m_id = HtmlTagTable::Lookup(name.substr(0, kMaxNameLength));
    if (space != std::string_view::npos) {
        std::size_t first = SkipBlanks(tag, space + 1);
        if (first < tag.size() - 1)
            m_attributes.AssignBytes(tag.data() + first, static_cast<int>(tag.size() - 1 - first));
    }
    return TRUE;
}

int HtmlTag::FindAttribute(std::string_view name) const
{
    std::string_view text = m_attributes.View();
    if (name.empty())
        return -1;
    std::size_t at = SkipBlanks(text, 0);
    while (at < text.size()) {
        std::size_t end = at + name.size();
        if (StartsWithNoCase(text.substr(at), name) &&
            (end == text.size() || IsBlank(text[end]) || text[end] == '='))
            return static_cast<int>(at);
        std::size_t next = ReadValue(text, NameEnd(text, at)).next;
        at = SkipBlanks(text, next > at ? next : at + 1);
    }
    return -1;
}

BOOL HtmlTag::GetAttribute(std::string_view name, std::string* nameOut, std::string* valueOut) const
{
    int at = FindAttribute(name);
    if (at < 0)
        return FALSE;
    std::string_view text = m_attributes.View();
    std::size_t nameEnd = NameEnd(text, static_cast<std::size_t>(at));
    ValueSpan value = ReadValue(text, nameEnd);
    if (nameOut)
        nameOut->assign(text.substr(static_cast<std::size_t>(at), nameEnd - static_cast<std::size_t>(at)));
    if (valueOut)
        valueOut->assign(text.substr(value.begin, value.end - value.begin));
    return TRUE;
}

BOOL HtmlTag::GetAttributeValue(std::string_view name, std::string* out) const
{
    return GetAttribute(name, nullptr, out);
}

std::string HtmlTag::Attribute(std::string_view name) const
{
    std::string value;
    GetAttributeValue(name, &value);
    return value;
}
