#pragma once
// Byte-text helpers shared by the MIME parser, the mail store, the host's welcome message and the
// web-mail message builder.
// They work on bytes and know only ASCII: no code page, no allocation beyond their result.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::text {

// Position of needle in text at or after from, ignoring ASCII case; npos when absent.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);

// Base64 (RFC 2045 alphabet and padding), 57 input bytes per line, each line ended by CR LF.
std::string Base64Lines(std::string_view bytes);

// The value of a hexadecimal digit (either case), or -1.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "%" and two hexadecimal digits give that byte; anything else stays as written.
std::string PercentDecoded(std::string_view text);

} // namespace qv::text
