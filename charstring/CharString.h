#pragma once
// CharString: the one string class of the system, shared by every library and program.
//
// Text is held in the process's multibyte code page (see SetCodePage): a character is one byte,
// or two when the first is a lead byte. Character counts and byte counts are kept apart: members
// that speak of "characters" count characters, ByteLength / MaxLength / SetMaxLength / GetByteAt
// / CopyBytesFrom count bytes.
//
// A string without a buffer is the null string; a buffer holding only the terminator is the
// empty string. Buffers are sized exactly (no reserve); assignments keep a buffer that is big
// enough. Every buffer and every object made with new comes from this library's own code and
// goes back to it, so a string made in one library may be grown or destroyed in any other.
//
// Positions and counts use two sentinels: kAllChars (0xFFFFFFFE) for "all characters" and
// kNotFound (0xFFFFFFFF), the result of every search that finds nothing. Members report success
// as int 1 and failure as int 0; nothing throws.

#include "platform/wintypes.h"

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <new>
#include <type_traits>

enum StrCompareENUM {
    eStrLess = -1, // this string sorts first
    eStrEqual = 0,
    eStrGreater = 1,
};

class CharString {
public:
    static constexpr unsigned long kAllChars = 0xFFFFFFFEUL;
    static constexpr unsigned long kNotFound = 0xFFFFFFFFUL;

    // The process's code page: 1252 (single-byte Windows-1252, the default) or 932 (double-byte
    // Shift-JIS with lead bytes 0x81-0x9F and 0xE0-0xFC). 0 for any other code page.
    static int SetCodePage(unsigned int codePage);
    static unsigned int GetCodePage();

    // ---- Construction, lifetime, allocation ----
    CharString();
    CharString(const char* text);
    // A buffer of max + 1 bytes holding the first min(bytes of text, n, max) bytes of text.
    CharString(const char* text, unsigned long n, unsigned long max);
    CharString(const CharString& other);
    CharString(const CharString& other, unsigned long n, unsigned long max);
    // count copies of ch (ch 0: the empty string with room for count bytes).
    CharString(char ch, unsigned long count);
    virtual ~CharString();

    static void* operator new(std::size_t size) noexcept;
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) noexcept;
    static void* operator new[](std::size_t size) noexcept;
    static void operator delete[](void* p) noexcept;

    // ---- Assignment and copying in ----
    CharString& operator=(const CharString& other);
    CharString& operator=(const char* text);
    // Only a real char selects this form, so "s = NULL" makes the string null.
    template <std::same_as<char> C>
    CharString& operator=(C ch)
    {
        AssignChar(ch);
        return *this;
    }
    int CopyFrom(const CharString& other);
    int CopyFrom(const char* text);
    int CopyChrsFrom(const char* text, unsigned long count);
    int CopyChrsFrom(const CharString& other, unsigned long count);
    int CopyChrsFrom(const char* text, unsigned long start, unsigned long count);
    int CopyChrsFrom(const CharString& other, unsigned long start, unsigned long count);
    int CopyChrsFrom(char ch, unsigned long count);
    int CopyBytesFrom(const void* bytes, unsigned long n);
    int CopyFromUnicode(const char16_t* wide);

    // ---- Copying out ----
    // At most count whole characters into dst (terminated); 1 when a byte was written.
    int CopyTo(char* dst, unsigned long count) const;
    int CopyChrsTo(char* dst, unsigned long count) const;
    int CopyChrsTo(CharString& other, unsigned long count) const;
    int CopyTo(CharString& other) const;
    // dst holds count + 1 wide characters.
    int CopyToUnicode(char16_t* dst, unsigned long count) const;

    // ---- Access and size ----
    operator const char*() const;
    const char* GetSafeBufferPtr() const;
    char* GetBufferPtr();

    // The first byte of character i; the terminator at or past the end; a library-wide zero
    // byte for the null string or a negative index.
    template <std::integral I>
    char& operator[](I i)
    {
        if constexpr (std::is_signed_v<I>) {
            if (i < 0)
                return ZeroByte();
        }
        return CharAt(static_cast<unsigned long>(i));
    }
    template <std::integral I>
    const char& operator[](I i) const
    {
        return const_cast<CharString&>(*this)[i];
    }
    char& GetByteAt(unsigned long i);
    const char& GetByteAt(unsigned long i) const;

    unsigned long Length() const;
    unsigned long ByteLength() const;
    unsigned long MaxLength() const;
    int SetMaxLength(unsigned long n);
    int IsNull() const;
    int IsEmpty() const;
    // start counts characters in both.
    unsigned long ChrCntToByteCnt(unsigned long start, unsigned long n) const;
    unsigned long ByteCntToChrCnt(unsigned long start, unsigned long b) const;

    // ---- Editing ----
    int Append(const char* text);
    int Append(const CharString& other);
    int Append(const char* text, unsigned long count);
    int Append(const CharString& other, unsigned long count);
    int Append(char ch);
    int Append(char ch, unsigned long count);
    int AppendBlanks(unsigned long count);
    CharString& operator+=(const char* text);
    CharString& operator+=(const CharString& other);
    CharString& operator+=(char ch);

    int Prepend(const char* text);
    int Prepend(const CharString& other);
    int Prepend(const char* text, unsigned long count);
    int Prepend(const CharString& other, unsigned long count);
    int Prepend(char ch);
    int Prepend(char ch, unsigned long count);
    int PrependBlanks(unsigned long count);

    int InsertChrs(unsigned long pos, const char* text);
    int InsertChrs(unsigned long pos, char ch, unsigned long count);
    int RemoveChrs(unsigned long pos, unsigned long count);
    int Replace(unsigned long pos, char ch);
    int Replace(unsigned long pos, const char* text);
    int ReplaceAll(char from, char to);
    int Truncate(unsigned long n);

    // ---- Search (character positions; kNotFound when nothing is found) ----
    unsigned long Find(const char* text, unsigned long start = kAllChars) const;
    unsigned long Find(const CharString& other, unsigned long start = kAllChars) const;
    // The single byte in the low 8 bits of code.
    unsigned long Find(int code, unsigned long start = kAllChars) const;
    // A double-byte character has its lead byte in bits 8 to 15 of code.
    unsigned long FindLast(int code) const;
    unsigned long FindLast(const char* text) const;
    // The position just past the first occurrence at or after start.
    unsigned long FindNot(const char* text, unsigned long start = kAllChars) const;
    unsigned long FindNot(const CharString& other, unsigned long start = kAllChars) const;
    unsigned long CountChrs(char ch) const;

    // ---- Substrings and concatenation ----
    CharString Mid(unsigned long start, unsigned long count = kAllChars) const;
    CharString Left(unsigned long count) const;
    CharString Right(unsigned long count) const;
    CharString operator+(const CharString& other) const;
    CharString operator+(const char* text) const;
    CharString operator+(char ch) const;

    // ---- Comparison ----
    StrCompareENUM Compare(const CharString& other) const;
    StrCompareENUM Compare(const char* text) const;
    StrCompareENUM CompareNoCase(const CharString& other) const;
    StrCompareENUM CompareNoCase(const char* text) const;
    // Case-sensitive; a null string equals only a null string or NULL. The results are bool, so
    // they read as 1 or 0, and "text" == s compares text as s == "text" does.
    bool operator==(const CharString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const CharString& other) const;
    bool operator!=(const char* text) const;
    bool operator<(const CharString& other) const;
    bool operator<(const char* text) const;
    bool operator<=(const CharString& other) const;
    bool operator<=(const char* text) const;
    bool operator>(const CharString& other) const;
    bool operator>(const char* text) const;
    bool operator>=(const CharString& other) const;
    bool operator>=(const char* text) const;

    // ---- Case, blanks, classes ----
    void ToUpper();
    void ToLower();
    int IsUpper() const;
    int IsLower() const;
    void StripLeadingBlanks();
    void StripTrailingBlanks();
    void StripLeadingUnprintables();
    void StripTrailingUnprintables();

    // ---- Numbers (a null string reads as 0) ----
    int ToInt() const;
    short ToShort() const;
    long ToLong() const;
    unsigned short ToUShort() const;
    unsigned long ToULong() const;
    unsigned int ToUInt() const;
    double ToDouble() const;
    int IsInt() const;
    int IsDouble() const;
    int NumToStr(short value);
    int NumToStr(unsigned short value);
    int NumToStr(int value);
    int NumToStr(unsigned int value);
    int NumToStr(long value);
    int NumToStr(unsigned long value);
    // Fixed-point text with exactly digits decimals ("3.0" for 3.4 with 0 decimals).
    int NumToStr(double value, int digits);

    // ---- Formatting, resources, message boxes ----
    // The rules of the system's wvsprintf: %c %C %d %i %u %x %X %p %s %S with the flags - # 0,
    // width, precision and the sizes h l w ll I64; no floating point. At most kFormatLimit bytes.
    static constexpr unsigned long kFormatLimit = 1024;
    int sprintf(const char* format, ...);
    int vsprintf(const char* format, va_list args);
    // At most 255 bytes of the module's string id.
    int LoadStringResource(HINSTANCE module, UINT id);
    int MessageBoxA(const char* caption, UINT type) const;
    int MessageBoxA(UINT type) const;
    // The text and "?" in a Yes/No box: 1 for Yes.
    int QuestionBox() const;

protected:
    void AssignChar(char ch);
    char& CharAt(unsigned long i);
    // The library-wide zero byte, reset to 0 each time it is handed out (one per thread).
    static char& ZeroByte();

private:
    bool OwnsPointer(const void* p) const;
    int Resize(unsigned long newSize);
    int MakeRoom(unsigned long room);
    int CopyIn(const char* text, unsigned long start, unsigned long count);
    // n bytes of insert (n copies of fill when insert is null) at the end, growing the buffer
    // only when the text does not fit.
    int AppendBytes(const char* insert, char fill, unsigned long n);
    // Replaces removeChars characters at character pos by n bytes of insert (or of fill) in a
    // new buffer of exactly the result's size; the string is unchanged when that fails.
    int Splice(unsigned long pos, unsigned long removeChars, const char* insert, char fill, unsigned long n);
    unsigned long FindFrom(const char* text, unsigned long start) const;
    StrCompareENUM CompareWith(const char* text, bool ignoreCase) const;

    char* m_buffer = nullptr;
    unsigned long m_size = 0; // bytes including the terminator; 0 for the null string
};
