#include "charstring/CaseRules_private.h"

#include "charstring/CodePage_private.h"

namespace qv::charstring {

namespace {

bool Latin1Letters()
{
    return CurrentCodePage() == 1252;
}

bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Windows-1252 letters outside ASCII that have a partner of the other case.
bool IsLatinUpper(unsigned char c)
{
    return (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F;
}

bool IsLatinLower(unsigned char c)
{
    return (c >= 0xE0 && c <= 0xFE && c != 0xF7) || c == 0x9A || c == 0x9C || c == 0x9E || c == 0xFF;
}

} // namespace

unsigned char UpperByte(unsigned char c)
{
    if (IsAsciiLower(c))
        return static_cast<unsigned char>(c - 0x20);
    if (!Latin1Letters() || !IsLatinLower(c))
        return c;
    if (c == 0xFF)
        return 0x9F;
    return static_cast<unsigned char>(c >= 0xE0 ? c - 0x20 : c - 0x10);
}

unsigned char LowerByte(unsigned char c)
{
    if (IsAsciiUpper(c))
        return static_cast<unsigned char>(c + 0x20);
    if (!Latin1Letters() || !IsLatinUpper(c))
        return c;
    if (c == 0x9F)
        return 0xFF;
    return static_cast<unsigned char>(c >= 0xC0 ? c + 0x20 : c + 0x10);
}

bool IsUpperByte(unsigned char c)
{
    return IsAsciiUpper(c) || (Latin1Letters() && IsLatinUpper(c));
}

bool IsLowerByte(unsigned char c)
{
    // ß (0xDF), ƒ (0x83) and µ (0xB5) are lower-case letters without an upper-case partner here.
    return IsAsciiLower(c) ||
           (Latin1Letters() && (IsLatinLower(c) || c == 0xDF || c == 0x83 || c == 0xB5));
}

unsigned int FoldCase(unsigned int code)
{
    return code < 0x100 ? LowerByte(static_cast<unsigned char>(code)) : code;
}

} // namespace qv::charstring
