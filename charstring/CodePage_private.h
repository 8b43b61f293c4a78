#pragma once
// The multibyte code page of the string library and the character walks built on it.
//
// A character is one byte, or two when its first byte is a lead byte of the code page. A lead
// byte directly followed by the terminator counts as one character of one byte, so a walk never
// steps over a terminator. Every walk stops at the first NUL byte.

#include <cstddef>
#include <string>

namespace qv::charstring {

// The code page in force for the whole process (1252 unless CharString::SetCodePage chose another).
unsigned int CurrentCodePage();
bool SetCurrentCodePage(unsigned int codePage);

bool IsLeadByte(unsigned char byte);

// Bytes taken by the character at p: 0 at the terminator, else 1 or 2.
std::size_t CharBytes(const char* p);

struct Walk {
    std::size_t bytes; // bytes walked
    std::size_t chars; // characters walked
};

// Walks at most maxChars characters from p.
Walk WalkChars(const char* p, std::size_t maxChars);
// Number of characters from p to the terminator.
std::size_t CountChars(const char* p);
// Number of characters that begin within the first maxBytes bytes of p.
std::size_t CharsBeginningIn(const char* p, std::size_t maxBytes);
// Bytes of the whole characters of p that fit into maxBytes bytes (a two-byte character that
// would straddle the limit is left out).
std::size_t WholeCharBytes(const char* p, std::size_t maxBytes);

// Character code as the multibyte routines see it: a single byte, or lead << 8 | trail.
unsigned int CharCode(const char* p);

// Conversions between the code page and UTF-16. Bytes the code page does not define become
// their own code point (single-byte) or U+FFFD (double-byte); characters the code page cannot
// hold become '?'.
std::u16string ToUtf16(const char* text);
std::string FromUtf16(const char16_t* wide);

} // namespace qv::charstring
