// CharString: searches, substrings, concatenation and comparison.
#include "charstring/CharString.h"

#include "charstring/CaseRules_private.h"
#include "charstring/CodePage_private.h"

#include <cstring>

using namespace qv::charstring;

namespace {

// True when needle (needleBytes long) starts at p and ends on a character boundary of the text.
bool MatchesAt(const char* p, const char* needle, std::size_t needleBytes)
{
    if (std::strncmp(p, needle, needleBytes) != 0)
        return false;
    std::size_t walked = 0;
    while (walked < needleBytes)
        walked += CharBytes(p + walked);
    return walked == needleBytes;
}

} // namespace

// ---- Search ----

unsigned long CharString::FindFrom(const char* text, unsigned long start) const
{
    if (!m_buffer || !text || !*text)
        return kNotFound;
    if (start == kAllChars)
        start = 0;
    Walk skip = WalkChars(m_buffer, start);
    if (skip.chars < start || m_buffer[skip.bytes] == '\0')
        return kNotFound;
    std::size_t needleBytes = std::strlen(text);
    unsigned long index = start;
    for (const char* p = m_buffer + skip.bytes; *p; p += CharBytes(p), ++index) {
        if (MatchesAt(p, text, needleBytes))
            return index;
    }
    return kNotFound;
}

unsigned long CharString::Find(const char* text, unsigned long start) const
{
    return FindFrom(text, start);
}

unsigned long CharString::Find(const CharString& other, unsigned long start) const
{
    return FindFrom(other.m_buffer, start);
}

unsigned long CharString::Find(int code, unsigned long start) const
{
    auto byte = static_cast<char>(code & 0xFF);
    if (!m_buffer || byte == '\0')
        return kNotFound;
    if (start == kAllChars)
        start = 0;
    Walk skip = WalkChars(m_buffer, start);
    if (skip.chars < start)
        return kNotFound;
    unsigned long index = start;
    for (const char* p = m_buffer + skip.bytes; *p; p += CharBytes(p), ++index) {
        if (CharBytes(p) == 1 && *p == byte)
            return index;
    }
    return kNotFound;
}

unsigned long CharString::FindLast(int code) const
{
    // A plain char above 0x7F arrives sign-extended: it still means that byte.
    auto wanted = static_cast<unsigned int>(code < 0 ? code & 0xFF : code);
    if (!m_buffer || wanted == 0)
        return kNotFound;
    unsigned long found = kNotFound, index = 0;
    for (const char* p = m_buffer; *p; p += CharBytes(p), ++index) {
        if (CharCode(p) == wanted)
            found = index;
    }
    return found;
}

unsigned long CharString::FindLast(const char* text) const
{
    if (!m_buffer || !text || !*text)
        return kNotFound;
    std::size_t needleBytes = std::strlen(text);
    std::size_t needleChars = CountChars(text);
    unsigned long found = kNotFound, index = 0;
    const char* p = m_buffer;
    while (*p) {
        if (MatchesAt(p, text, needleBytes)) {
            // Each occurrence is taken whole; the scan goes on after its end.
            found = index;
            p += needleBytes;
            index += needleChars;
        } else {
            p += CharBytes(p);
            ++index;
        }
    }
    return found;
}

unsigned long CharString::FindNot(const char* text, unsigned long start) const
{
    unsigned long index = FindFrom(text, start);
    return index == kNotFound ? kNotFound : index + CountChars(text);
}

unsigned long CharString::FindNot(const CharString& other, unsigned long start) const
{
    return FindNot(other.m_buffer, start);
}

unsigned long CharString::CountChrs(char ch) const
{
    if (!m_buffer || ch == '\0')
        return 0;
    unsigned long count = 0;
    for (const char* p = m_buffer; *p; p += CharBytes(p)) {
        if (CharBytes(p) == 1 && *p == ch)
            ++count;
    }
    return count;
}

// ---- Substrings and concatenation ----

CharString CharString::Mid(unsigned long start, unsigned long count) const
{
    if (!m_buffer)
        return CharString();
    Walk skip = WalkChars(m_buffer, start);
    if (skip.chars < start)
        return CharString("");
    const char* from = m_buffer + skip.bytes;
    unsigned long bytes = WalkChars(from, count).bytes;
    return CharString(from, bytes, bytes);
}

CharString CharString::Left(unsigned long count) const
{
    return Mid(0, count);
}

CharString CharString::Right(unsigned long count) const
{
    unsigned long length = Length();
    if (count >= length)
        return CharString(*this);
    return Mid(length - count, count);
}

CharString CharString::operator+(const CharString& other) const
{
    CharString result(*this);
    result.Append(other);
    return result;
}

CharString CharString::operator+(const char* text) const
{
    CharString result(*this);
    result.Append(text);
    return result;
}

CharString CharString::operator+(char ch) const
{
    CharString result(*this);
    result.Append(ch);
    return result;
}

// ---- Comparison ----

StrCompareENUM CharString::CompareWith(const char* text, bool ignoreCase) const
{
    if (m_buffer == text)
        return eStrEqual;
    if (!m_buffer)
        return eStrLess;
    if (!text)
        return eStrGreater;
    // Character by character, by character code (a double-byte character's code is lead << 8 |
    // trail), the way the multibyte comparison of the C library orders text.
    const char* a = m_buffer;
    const char* b = text;
    for (;;) {
        unsigned int ca = *a ? CharCode(a) : 0;
        unsigned int cb = *b ? CharCode(b) : 0;
        if (ignoreCase) {
            ca = FoldCase(ca);
            cb = FoldCase(cb);
        }
        if (ca != cb)
            return ca < cb ? eStrLess : eStrGreater;
        if (ca == 0)
            return eStrEqual;
        a += CharBytes(a);
        b += CharBytes(b);
    }
}

StrCompareENUM CharString::Compare(const CharString& other) const
{
    return CompareWith(other.m_buffer, false);
}

StrCompareENUM CharString::Compare(const char* text) const
{
    return CompareWith(text, false);
}

StrCompareENUM CharString::CompareNoCase(const CharString& other) const
{
    return CompareWith(other.m_buffer, true);
}

StrCompareENUM CharString::CompareNoCase(const char* text) const
{
    return CompareWith(text, true);
}

bool CharString::operator==(const CharString& other) const { return Compare(other) == eStrEqual; }
bool CharString::operator==(const char* text) const { return Compare(text) == eStrEqual; }
bool CharString::operator!=(const CharString& other) const { return Compare(other) != eStrEqual; }
bool CharString::operator!=(const char* text) const { return Compare(text) != eStrEqual; }
bool CharString::operator<(const CharString& other) const { return Compare(other) == eStrLess; }
bool CharString::operator<(const char* text) const { return Compare(text) == eStrLess; }
bool CharString::operator<=(const CharString& other) const { return Compare(other) != eStrGreater; }
bool CharString::operator<=(const char* text) const { return Compare(text) != eStrGreater; }
bool CharString::operator>(const CharString& other) const { return Compare(other) == eStrGreater; }
bool CharString::operator>(const char* text) const { return Compare(text) == eStrGreater; }
bool CharString::operator>=(const CharString& other) const { return Compare(other) != eStrLess; }
bool CharString::operator>=(const char* text) const { return Compare(text) != eStrLess; }
