#include "host/GreetingText.h"

#include <algorithm>

namespace qv::greeting {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

void TrimTrailingBlanks(std::string* text)
{
    while (!text->empty() && (text->back() == ' ' || text->back() == '\t'))
        text->pop_back();
}

std::string DecodeEntities(std::string_view text)
{
    static constexpr std::pair<std::string_view, char> kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool decoded = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                decoded = true;
                break;
            }
        }
        if (!decoded)
            out += text[i++];
    }
    return out;
}

} // namespace

std::string ExtractField(std::string_view content, std::string_view label, bool html)
{
    std::size_t pos = FindNoCase(content, label);
    if (pos == std::string_view::npos)
        return {};
    pos += label.size();
    if (!html) {
        pos = std::min(content.find_first_not_of(" \t", pos), content.size());
        std::string out(content.substr(pos, std::min(content.find_first_of("\r\n", pos) - pos, kMaxFieldText)));
        TrimTrailingBlanks(&out);
        return out;
    }
    while (pos < content.size()) {
        if (content[pos] == ' ' || content[pos] == '\t' || content[pos] == '\r' || content[pos] == '\n') {
            ++pos;
        } else if (content[pos] == '<') {
            std::size_t close = content.find('>', pos);
            pos = close == std::string_view::npos ? content.size() : close + 1;
        } else {
            break;
        }
    }
    std::string out;
    for (; pos < content.size() && content[pos] != '<' && out.size() < kMaxFieldText; ++pos) {
        char c = content[pos];
        if (c == '\r')
            continue;
        if (c == '\n') {
            if (out.empty() || out.back() == ' ')
                continue;
            c = ' ';
        }
        out += c;
    }
    TrimTrailingBlanks(&out);
    return out;
}

std::string FormatAddress(std::string_view text)
{
    std::string decoded = DecodeEntities(text);
    std::size_t open = decoded.find('<');
    std::string name, address = open == std::string::npos ? decoded : decoded.substr(open);
    if (open != std::string::npos) {
        name = decoded.substr(0, open);
        TrimTrailingBlanks(&name);
    }
    if (address.empty() || address.front() != '<')
        address.insert(0, 1, '<');
    if (address.back() != '>')
        address += '>';
    if (name.empty())
        return address;
    if (name.size() < 2 || name.front() != '"' || name.back() != '"')
        name = '"' + name + '"';
    return name + ' ' + address;
}

std::string FormatRecipient(std::string_view user, std::string_view email)
{
    std::string out = "\"";
    for (char c : user) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
    out += "\" <";
    for (char c : email)
        out += c == '\r' || c == '\n' ? ' ' : c;
    return out + '>';
}

bool IsHtmlContent(std::string_view content)
{
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        std::string_view line = content.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? content.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (StartsWithNoCase(line, "<html") &&
            (line.size() == 5 || line[5] == '>' || line[5] == ' ' || line[5] == '\t'))
            return true;
        if (line.front() != '<')
            return false;
    }
    return false;
}

bool ImageSource(std::string_view content, std::size_t tagStart, std::string* source)
{
    std::size_t tagEnd = content.find('>', tagStart);
    std::string_view tag = content.substr(tagStart, tagEnd == std::string_view::npos ? std::string_view::npos
                                                                                      : tagEnd - tagStart);
    std::size_t at = FindNoCase(tag, "src=");
    if (at == std::string_view::npos)
        return false;
    std::size_t pos = tagStart + at + 4;
    std::size_t end;
    if (pos < content.size() && content[pos] == '"') {
        ++pos;
        end = content.find('"', pos);
    } else {
        end = content.find_first_of(" >", pos);
    }
    std::string_view value = content.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    source->clear();
    for (char c : value) {
        if (c != '\r')
            *source += c;
    }
    return true;
}

bool ImagePath(const std::string& source, const std::string& folder, std::string* path)
{
    std::size_t scheme = source.find("://");
    if (scheme == std::string::npos) {
        *path = source.empty() || source.front() == '/' || folder.empty() ? source : folder + "/" + source;
        return true;
    }
    if (!StartsWithNoCase(source, "file://"))
        return false;
    std::string_view rest = std::string_view(source).substr(7);
    if (StartsWithNoCase(rest, "localhost/"))
        rest.remove_prefix(9);
    if (rest.size() < 2 || rest.front() != '/')
        return false;
    *path = qv::text::PercentDecoded(rest);
    return true;
}

std::string HtmlEscape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace qv::greeting
