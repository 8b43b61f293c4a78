#pragma once
// RFC 2047 encoded words ("=?" charset "?" encoding "?" text "?="), for the header grammar.

#include <string>
#include <string_view>

// The text of an encoded word in the system's code page. Encoding "B" is base64 (irregular
// characters are skipped), "Q" is quoted-printable with "_" for a space (a malformed "=" escape
// is dropped); either case. A word in an unknown encoding or in a character set the system
// cannot convert keeps its encoded text undecoded.
std::string DecodeEncodedWord(std::string_view charset, std::string_view encoding, std::string_view text);
