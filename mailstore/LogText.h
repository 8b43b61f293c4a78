#pragma once
// Texts that come from mail (a sender, a subject) or from the user (an instruction's name) in a
// line of the log, which keeps the first 170 bytes of a line's text (CLogFile): each text on one
// line, and cut so that the whole line fits, the line's own words whole and each text cut only
// as far as it must be.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::logtext {

// The bytes of a line's text that the log keeps.
inline constexpr std::size_t kLineTextBytes = 170;

// The text on one line: every run of white space (blank, tab, CR, LF, VT, FF) becomes one blank,
// and none is left at either end.
std::string OneLine(std::string_view text);

// The text cut to at most maxBytes bytes, ending in "..." when it was cut; never inside a UTF-8
// character.
std::string Cut(std::string_view text, std::size_t maxBytes);

// pattern with each "{}" replaced by the next text (each on one line), cut so that the result
// has at most limit bytes: texts that fit an equal share of the room the pattern leaves stay
// whole, and the others share what is left equally. The pattern's own words are never cut.
std::string Fit(std::string_view pattern, std::vector<std::string> texts, std::size_t limit = kLineTextBytes);

} // namespace qv::logtext
