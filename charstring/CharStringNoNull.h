#pragma once
// CharStringNoNull: a CharString whose construction and assignments never leave the null
// string: where CharString would become null (a NULL source), this one holds the empty string.
// Every member not redefined here is CharString's own.

#include "charstring/CharString.h"

class CharStringNoNull : public CharString {
public:
    CharStringNoNull();
    CharStringNoNull(const char* text);
    CharStringNoNull(const char* text, unsigned long n, unsigned long max);
    CharStringNoNull(const CharStringNoNull& other);
    CharStringNoNull(const CharString& other);
    CharStringNoNull(const CharString& other, unsigned long n, unsigned long max);
    CharStringNoNull(char ch, unsigned long count);
    ~CharStringNoNull() override;

    CharStringNoNull& operator=(const CharStringNoNull& other);
    CharStringNoNull& operator=(const CharString& other);
    CharStringNoNull& operator=(const char* text);
    template <std::same_as<char> C>
    CharStringNoNull& operator=(C ch)
    {
        AssignChar(ch);
        NeverNull();
        return *this;
    }

    using CharString::CopyFrom;
    int CopyFrom(const CharStringNoNull& other);
    int CopyFrom(const CharString& other);
    int CopyFrom(const char* text);

    using CharString::CopyChrsFrom;
    int CopyChrsFrom(const char* text, unsigned long count);
    int CopyChrsFrom(const CharString& other, unsigned long count);
    int CopyChrsFrom(char ch, unsigned long count);

    int CopyFromUnicode(const char16_t* wide);

private:
    void NeverNull();
};
