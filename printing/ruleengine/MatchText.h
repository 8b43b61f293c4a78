#pragma once
// The comparisons of the printing instructions: a text T (a sender, a subject, a part's text)
// against a keyword K under a comparison logic.
//
//   1  always true; T is not examined
//   2  T contains K, case counts
//   3  T contains K, ignoring case
//   4  T does not contain K, ignoring case
//   any other: false, with the Error line "RuleEngine found invalid comparison logic\n"
//
// Logic 2 to 4 compare the texts squeezed (SqueezeSpaces) and, for 3 and 4, upper-cased: a text
// in UTF-8 (the stored header texts, and the keywords as the console and .reg files write them)
// by Unicode's case mappings, any other text by the string class. An empty keyword is never
// found and an empty text contains nothing, so an empty keyword never matches under 2 and 3 and
// always matches under 4.

#include "charstring/CharString.h"

#include <string>
#include <string_view>

namespace qv::rules {

class RuleEngineHost;

enum ComparisonLogic : unsigned long {
    kLogicAlways = 1,
    kLogicContains = 2,
    kLogicContainsNoCase = 3,
    kLogicLacksNoCase = 4,
};

// Every run of white space (blank, tab, LF, VT, FF, CR) becomes one blank; nothing is trimmed,
// so a leading or trailing run becomes one blank too. Both bytes of a double-byte character of
// the string class's code page are copied unchanged. A null text gives the empty string.
CharString SqueezeSpaces(const char* text);

// SqueezeSpaces fed in pieces (with no NUL byte): a run or a double-byte character may go on
// into the next piece.
class SpaceSqueezer {
public:
    // doubleByte: the text is in the string class's code page; false for UTF-8.
    explicit SpaceSqueezer(bool doubleByte = true) : m_doubleByte(doubleByte) {}

    // Appends the squeezed form of text to *out.
    void Feed(std::string_view text, std::string* out);
    // At the end of the text: a lead byte that got no second byte is copied alone.
    void Finish(std::string* out);

private:
    bool m_doubleByte;
    bool m_inRun = false;
    bool m_pendingLead = false;
    char m_lead = 0;
};

// A text as the comparisons see it: squeezed, and upper-cased when ignoreCase (see above).
std::string PreparedText(const char* text, bool ignoreCase);
// Well-formed UTF-8 upper-cased by Unicode's case mappings.
std::string UpperUtf8(std::string_view text);

// The comparison of text against keyword under logic (null texts count as empty).
[[nodiscard]] bool MatchText(const char* text, const char* keyword, unsigned long logic, const RuleEngineHost& host);
// The comparison's answer under logic for a text that contains the keyword or not (logic 1
// true; an unknown logic false, with its error line).
[[nodiscard]] bool LogicAnswer(unsigned long logic, bool contains, const RuleEngineHost& host);

// True when byte starts a two-byte character in the string class's code page (only the
// double-byte code page 932 has such bytes).
bool IsDoubleByteLead(unsigned char byte);

} // namespace qv::rules
