#pragma once
// Small bridges between CharString, which the model keeps, and the byte strings the decoders
// work on.

#include <string_view>

class CharString;

// A new CharString holding bytes (up to the first zero byte); null when memory is exhausted.
CharString* NewText(std::string_view bytes);

// The bytes of text (empty for null or the null string). Valid while text is not changed.
std::string_view TextOf(const CharString* text);

// Removes every space from text (null is allowed).
void RemoveSpaces(CharString* text);
