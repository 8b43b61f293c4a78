#include "charstring/CharStringNoNull.h"

void CharStringNoNull::NeverNull()
{
    if (IsNull())
        CharString::CopyFrom("");
}

CharStringNoNull::CharStringNoNull() { NeverNull(); }
CharStringNoNull::CharStringNoNull(const char* text) : CharString(text) { NeverNull(); }
CharStringNoNull::CharStringNoNull(const char* text, unsigned long n, unsigned long max)
    : CharString(text, n, max)
{
    NeverNull();
}
CharStringNoNull::CharStringNoNull(const CharStringNoNull& other) : CharString(other) { NeverNull(); }
CharStringNoNull::CharStringNoNull(const CharString& other) : CharString(other) { NeverNull(); }
CharStringNoNull::CharStringNoNull(const CharString& other, unsigned long n, unsigned long max)
    : CharString(other, n, max)
{
    NeverNull();
}
CharStringNoNull::CharStringNoNull(char ch, unsigned long count) : CharString(ch, count) { NeverNull(); }

CharStringNoNull::~CharStringNoNull() = default;

CharStringNoNull& CharStringNoNull::operator=(const CharStringNoNull& other)
{
    CharString::operator=(other);
    NeverNull();
    return *this;
}

CharStringNoNull& CharStringNoNull::operator=(const CharString& other)
{
    CharString::operator=(other);
    NeverNull();
    return *this;
}

CharStringNoNull& CharStringNoNull::operator=(const char* text)
{
    CharString::operator=(text);
    NeverNull();
    return *this;
}

int CharStringNoNull::CopyFrom(const CharStringNoNull& other)
{
    return CopyFrom(static_cast<const CharString&>(other));
}

int CharStringNoNull::CopyFrom(const CharString& other)
{
    int result = CharString::CopyFrom(other);
    NeverNull();
    return result;
}

int CharStringNoNull::CopyFrom(const char* text)
{
    int result = CharString::CopyFrom(text);
    NeverNull();
    return result;
}

int CharStringNoNull::CopyChrsFrom(const char* text, unsigned long count)
{
    int result = CharString::CopyChrsFrom(text, count);
    NeverNull();
    return result;
}

int CharStringNoNull::CopyChrsFrom(const CharString& other, unsigned long count)
{
    int result = CharString::CopyChrsFrom(other, count);
    NeverNull();
    return result;
}

int CharStringNoNull::CopyChrsFrom(char ch, unsigned long count)
{
    int result = CharString::CopyChrsFrom(ch, count);
    NeverNull();
    return result;
}

int CharStringNoNull::CopyFromUnicode(const char16_t* wide)
{
    int result = CharString::CopyFromUnicode(wide);
    NeverNull();
    return result;
}
