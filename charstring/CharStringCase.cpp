// CharString: case change, character classes and stripping of blanks.
#include "charstring/CharString.h"

#include "charstring/CaseRules_private.h"
#include "charstring/CodePage_private.h"

#include <cstring>

using namespace qv::charstring;

namespace {

bool IsBlank(const char* p)
{
    switch (*p) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
        return true;
    default:
        return false;
    }
}

bool IsUnprintable(const char* p)
{
    return static_cast<unsigned char>(*p) <= 32;
}

// Removes the leading characters that match, in place (the buffer stays).
void RemoveLeading(char* text, bool (*match)(const char*))
{
    if (!text)
        return;
    std::size_t bytes = 0;
    while (text[bytes] && match(text + bytes))
        bytes += CharBytes(text + bytes);
    if (bytes)
        std::memmove(text, text + bytes, std::strlen(text + bytes) + 1);
}

// Characters up to and including the last one that does not match.
unsigned long CharsBeforeTrailing(const char* text, bool (*match)(const char*))
{
    unsigned long index = 0, keep = 0;
    for (const char* p = text; *p; p += CharBytes(p)) {
        ++index;
        if (!match(p))
            keep = index;
    }
    return keep;
}

template <typename Change>
void ChangeSingleBytes(char* text, Change change)
{
    for (char* p = text; *p; p += CharBytes(p)) {
        if (CharBytes(p) == 1)
            *p = static_cast<char>(change(static_cast<unsigned char>(*p)));
    }
}

template <typename Test>
int EveryChar(const char* text, Test test)
{
    if (!text)
        return 1;
    for (const char* p = text; *p; p += CharBytes(p)) {
        if (CharBytes(p) != 1 || !test(static_cast<unsigned char>(*p)))
            return 0;
    }
    return 1;
}

} // namespace

void CharString::ToUpper()
{
    if (m_buffer)
        ChangeSingleBytes(m_buffer, UpperByte);
}

void CharString::ToLower()
{
    if (m_buffer)
        ChangeSingleBytes(m_buffer, LowerByte);
}

int CharString::IsUpper() const
{
    return EveryChar(m_buffer, IsUpperByte);
}

int CharString::IsLower() const
{
    return EveryChar(m_buffer, IsLowerByte);
}

void CharString::StripLeadingBlanks()
{
    RemoveLeading(m_buffer, IsBlank);
}

void CharString::StripTrailingBlanks()
{
    Truncate(m_buffer ? CharsBeforeTrailing(m_buffer, IsBlank) : 0);
}

void CharString::StripLeadingUnprintables()
{
    RemoveLeading(m_buffer, IsUnprintable);
}

void CharString::StripTrailingUnprintables()
{
    Truncate(m_buffer ? CharsBeforeTrailing(m_buffer, IsUnprintable) : 0);
}
