#include "charstring/AsciiText.h"

#include <algorithm>

namespace qv::text {

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from)
{
    if (from > text.size())
        return std::string_view::npos;
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return Lower(a) == Lower(b); });
    return it == text.end() && !needle.empty() ? std::string_view::npos
                                               : static_cast<std::size_t>(it - text.begin());
}

std::string Base64Lines(std::string_view bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr std::size_t kLineBytes = 57;
    std::string out;
    out.reserve((bytes.size() + kLineBytes - 1) / kLineBytes * 78);
    for (std::size_t line = 0; line < bytes.size(); line += kLineBytes) {
        std::string_view chunk = bytes.substr(line, kLineBytes);
        for (std::size_t i = 0; i < chunk.size(); i += 3) {
            std::size_t n = std::min<std::size_t>(3, chunk.size() - i);
            unsigned v = static_cast<unsigned char>(chunk[i]) << 16;
            if (n > 1)
                v |= static_cast<unsigned char>(chunk[i + 1]) << 8;
            if (n > 2)
                v |= static_cast<unsigned char>(chunk[i + 2]);
            out += kAlphabet[v >> 18 & 63];
            out += kAlphabet[v >> 12 & 63];
            out += n > 1 ? kAlphabet[v >> 6 & 63] : '=';
            out += n > 2 ? kAlphabet[v & 63] : '=';
        }
        out += "\r\n";
    }
    return out;
}

std::string PercentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace qv::text
