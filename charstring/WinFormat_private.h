#pragma once
// The formatting rules of CharString::sprintf: those of the system's wvsprintf.
//
//   %[-][#][0][width][.precision][size]type
//   flags   "-" left-justify, "#" 0x / 0X before non-zero hex, "0" pad numbers with zeros
//   size    h (short; a narrow c / s), l or w (long; a wide c / s), ll or I64 (64 bits)
//   type    c C d i u x X p s S %; C and S are wide (char16_t) unless h is given
// No floating-point conversions and no "*" widths. A null string prints "(null)". An unknown
// type letter is written as it is.

#include <cstdarg>
#include <cstddef>

namespace qv::charstring {

// Formats into out, writing at most limit bytes and a terminator (out holds limit + 1 bytes).
// A result cut at the limit never ends with half a double-byte character. Returns the bytes
// written before the terminator.
std::size_t FormatWin(char* out, std::size_t limit, const char* format, va_list args);

} // namespace qv::charstring
