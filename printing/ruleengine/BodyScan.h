#pragma once
// Reading a part's body file for the body test of the printing instructions, in bounded pieces.
//
// The text compared is the file's text, or for an HTML part its text without tags (TagStripper),
// and only up to its first NUL byte, since the comparison is one of C texts. The keywords are
// UTF-8, so a part in a charset the system can convert (StoredTextCharset) is compared in UTF-8,
// converted piece by piece; any other part (no charset, an unknown one, UTF-8 and US-ASCII) as
// its bytes. It is squeezed and
// upper-cased as MatchText does (MatchText.h) piece by piece, and searched for every body
// keyword of the run at once: a file is read once however many instructions test it, it is never
// held whole, and reading stops as soon as nothing more can change an answer.
//
// Upper-casing depends on the whole text: Unicode's case mappings when all of it is UTF-8, else
// the string class's. Both forms are searched while the text may still be UTF-8, and the answer
// of the form that applies is taken at the end.

#include "printing/ruleengine/MatchText.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::rules {

class RuleEngineHost;

// The text of an HTML part without its tags, fed in pieces: every byte outside tags is kept; a
// "<" opens a tag and a ">" closes the innermost open one; a "<" or ">" right after a backslash
// neither opens nor closes one. Tag marks are never kept, except a ">" that closes no tag: that
// is plain text in HTML and stays. Character references stay as written. Both bytes of a
// double-byte character go together, also when a piece ends between them.
class TagStripper {
public:
    // doubleByte: the text is in the string class's code page, whose double-byte characters go
    // whole; false for UTF-8, whose bytes beyond ASCII are never "<", ">" or a backslash.
    explicit TagStripper(bool doubleByte = true) : m_doubleByte(doubleByte) {}

    // Appends the text of html that lies outside tags to *text.
    void Feed(std::string_view html, std::string* text);
    // At the end of the input: a lead byte that got no second byte is taken as a byte of its own.
    void Finish(std::string* text);

    // The text of a whole HTML document.
    static std::string StripTags(std::string_view html);

private:
    void Take(char c, std::string* text);

    bool m_doubleByte;
    unsigned m_depth = 0;
    bool m_afterBackslash = false;
    bool m_pendingLead = false;
    char m_lead = 0;
};

// A body keyword with its logic, prepared as MatchText prepares a keyword.
class BodyKeyword {
public:
    BodyKeyword(const char* keyword, unsigned long logic);

    unsigned long Logic() const { return m_logic; }
    // Whether the instruction has a body keyword at all (a text of blanks is one).
    bool HasKeyword() const { return m_hasKeyword; }
    // Logic 3 and 4 compare upper-cased texts.
    bool IgnoresCase() const { return m_logic == 3 || m_logic == 4; }
    // The squeezed keyword, upper-cased when the logic ignores case; "" is never found.
    const std::string& Needle() const { return m_needle; }
    // The comparison's answer for a text that holds the keyword or not (MatchText's, with its
    // error line for a logic it does not know).
    [[nodiscard]] bool Answer(bool contains, const RuleEngineHost& host) const;

private:
    unsigned long m_logic;
    bool m_hasKeyword;
    std::string m_needle;
};

// The comparable text of one part, fed in pieces (with no NUL byte), searched for every
// keyword at once.
class BodyTextSearch {
public:
    // The keywords must outlive the search. utf8Text: the text is known to be well-formed UTF-8
    // in whole characters (a part converted from its charset); else its encoding is told by
    // what it holds.
    explicit BodyTextSearch(std::span<const BodyKeyword> keywords, bool utf8Text = false);
    ~BodyTextSearch();
    BodyTextSearch(const BodyTextSearch&) = delete;
    BodyTextSearch& operator=(const BodyTextSearch&) = delete;

    void Feed(std::string_view text);
    // At the end of the text.
    void Finish();
    // Whether every answer is known already, whatever else the text holds.
    [[nodiscard]] bool Decided() const;
    // Whether the text so far holds keywords[i]'s needle, whatever else it holds.
    [[nodiscard]] bool Found(std::size_t i) const;
    // Whether the text holds keywords[i]'s needle, once finished (false for an empty needle).
    [[nodiscard]] bool Contains(std::size_t i) const;

private:
    class PieceSearch;
    void Squeezed(std::string_view text, bool last);

    std::span<const BodyKeyword> m_keywords;
    // By keyword: the search in the squeezed text as it is (logic 2), upper-cased by Unicode's
    // case mappings, and upper-cased by the string class's (logic 3 and 4).
    std::vector<PieceSearch> m_asIs, m_unicode, m_codePage;
    SpaceSqueezer m_squeezer;
    std::string m_squeezed;
    bool m_knownUtf8;    // the text is UTF-8 by what it is: the code page's search is not needed
    bool m_utf8 = true;  // the squeezed text so far is UTF-8
    std::string m_carry; // an unfinished UTF-8 sequence at the end of what came so far
};

enum class ScanResult {
    Compared,         // the text was searched
    CannotOpen,       // the file cannot be opened, or an HTML part holds no text
    NothingToCompare, // the file is empty or cannot be read
};

// The charset in which the file of a text part whose Content-Type named charset holds its text,
// as iconv names it; "" when the file is compared as its bytes. The parser stores ISO-2022-JP
// text as Shift-JIS (and its conversion leaves ISO-8859-1 and US-ASCII as they came);
// ISO-8859-1 is read as its superset windows-1252, as mailers use it. No charset, UTF-8,
// US-ASCII (which mailers put on UTF-8 too) and a parameter value that is no charset name give
// "": the bytes are compared as UTF-8 where they are, as they are elsewhere.
std::string StoredTextCharset(std::string_view charset);

// Reads the part file at path (html: its text without tags; charset: its Content-Type charset,
// "" when none) and sets (*contains)[i] to whether the text holds keywords[i]'s needle (false
// for an empty needle, and when the result is not Compared). A charset that StoredTextCharset
// names and the system can convert is converted to UTF-8 before tags are stripped and the text
// compared; a byte that is invalid in it becomes U+FFFD and the rest is compared, so its ASCII
// text still counts. Otherwise the bytes are compared. Reads only what the answers need: for
// no needle, enough to tell the result.
ScanResult ScanBodyFile(const std::string& path, bool html, std::span<const BodyKeyword> keywords,
                        std::vector<char>* contains, std::string_view charset = {});

// The log line of a result other than Compared ("Unable to open message body file ...").
std::string ScanFailureText(ScanResult result, const std::string& path);

} // namespace qv::rules
