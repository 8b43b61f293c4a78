#pragma once
// Letter case of single-byte characters under the process's code page.
//
// Windows-1252 (the single-byte default): ASCII letters, the Latin-1 letters 0xC0-0xFE (less
// the signs 0xD7 and 0xF7) and the pairs Š/š, Œ/œ, Ž/ž, Ÿ/ÿ. Code page 932: ASCII letters only
// (its single-byte katakana have no case); double-byte characters never change case.

namespace qv::charstring {

unsigned char UpperByte(unsigned char c);
unsigned char LowerByte(unsigned char c);
bool IsUpperByte(unsigned char c);
bool IsLowerByte(unsigned char c);
// A character code (see CharCode) folded to lower case for comparisons that ignore case.
unsigned int FoldCase(unsigned int code);

} // namespace qv::charstring
