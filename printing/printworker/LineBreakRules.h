#pragma once
// Where a printed line may break: the line-breaking rules of Japanese text (no break before a
// closing mark, a small kana or a sound mark; none after an opening bracket, a quote or a
// currency sign) and breaks at white space and control characters.

namespace qv::printworker {

// True when a character may end a line (it is then P, the last character before a break).
// Fullwidth forms U+FF01-U+FF5E count as their ASCII counterparts. Latin letters and digits
// never end a line by this rule.
bool MayEndLine(char32_t c);

// True when a character may begin a line (it is then N, the first character after a break).
bool MayBeginLine(char32_t c);

// True for white space and control characters.
bool IsSpaceOrControl(char32_t c);

// True when a line may break between previous and next: either is white space or a control
// character, or previous may end a line and next may begin one.
bool IsBreakPoint(char32_t previous, char32_t next);

} // namespace qv::printworker
