#include "platform/inet/ResponseHeaders.h"

#include <cctype>

namespace qv::inet {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

void ResponseHeaders::Clear()
{
    m_statusLine.clear();
    m_version.clear();
    m_status = 0;
    m_statusText.clear();
    m_fields.clear();
    m_bytes = 0;
}

bool ResponseHeaders::AddLine(std::string_view line)
{
    std::string_view text = Trim(line);
    if (text.substr(0, 5) == "HTTP/") {
        // "HTTP/1.1 200 OK": a new response begins.
        Clear();
        m_statusLine = std::string(text);
        std::size_t sp = text.find(' ');
        m_version = std::string(text.substr(0, sp));
        std::string_view rest = sp == std::string_view::npos ? std::string_view() : Trim(text.substr(sp + 1));
        int code = 0;
        std::size_t i = 0;
        for (; i < rest.size() && i < 3 && std::isdigit(static_cast<unsigned char>(rest[i])); ++i)
            code = code * 10 + (rest[i] - '0');
        m_status = code;
        m_statusText = std::string(Trim(rest.substr(i)));
        return true;
    }
    if (text.empty())
        return true;
    m_bytes += line.size();
    if (m_fields.size() >= kMaxLines || m_bytes > kMaxBytes)
        return false;
    if (line.front() != ' ' && line.front() != '\t') {
        std::size_t colon = text.find(':');
        Field f;
        f.name = std::string(Trim(text.substr(0, colon)));
        f.value = colon == std::string_view::npos ? std::string() : std::string(Trim(text.substr(colon + 1)));
        f.line = std::string(text);
        m_fields.push_back(std::move(f));
    } else if (!m_fields.empty()) {
        // An obsolete folded line continues the previous header's value.
        m_fields.back().value.append(1, ' ').append(text);
        m_fields.back().line.append(1, ' ').append(text);
    }
    return true;
}

const std::string* ResponseHeaders::Find(std::string_view name, std::size_t index) const
{
    for (const Field& f : m_fields) {
        if (SameName(f.name, name) && index-- == 0)
            return &f.value;
    }
    return nullptr;
}

std::string ResponseHeaders::Raw(std::string_view separator) const
{
    std::string out = m_statusLine;
    out += separator;
    for (const Field& f : m_fields) {
        out += f.line;
        out += separator;
    }
    out += separator;
    return out;
}

} // namespace qv::inet
