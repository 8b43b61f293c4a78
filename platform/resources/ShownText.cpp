// Text written where people read it: the log and standard error.

#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qv::resources {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The escape that shows a C0 control character or DEL.
std::string Escape(unsigned char byte)
{
    switch (byte) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
    }
}

} // namespace

std::string ShowControlCharacters(std::string_view text, std::size_t maxBytes)
{
    std::string shown;
    shown.reserve(std::min(text.size(), maxBytes));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::string escape;
        if (byte < 0x20 || byte == 0x7F) {
            escape = Escape(byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F in UTF-8: the C1 controls (CSI among them).
            const auto low = static_cast<unsigned char>(text[++i]);
            escape = std::string("\\u00") + kHex[low >> 4] + kHex[low & 0xF];
        } else {
            if (shown.size() + 1 > maxBytes)
                break;
            shown.push_back(static_cast<char>(byte));
            continue;
        }
        if (shown.size() + escape.size() > maxBytes)
            break; // never half an escape
        shown += escape;
    }
    return shown;
}

void WriteErrorLine(std::string_view text)
{
    // One line: line breaks of the text become blanks; every other control character is shown.
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    line = ShowControlCharacters(line) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace qv::resources
