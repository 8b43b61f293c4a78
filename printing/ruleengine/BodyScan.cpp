#include "printing/ruleengine/BodyScan.h"

#include "charstring/CharString.h"
#include "charstring/Utf8.h"
#include "printing/ruleengine/MatchText.h"
#include "printing/ruleengine/ReadOnlyFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <strings.h>

#include <fcntl.h>
#include <unistd.h>

namespace qv::rules {

namespace {

// How much of a file is read at a time: what the scan holds, whatever the file's size.
constexpr std::size_t kPieceBytes = 64 * 1024;

bool IsLead(char c)
{
    return IsDoubleByteLead(static_cast<unsigned char>(c));
}

// Whether the string class's code page has double-byte characters (0x81 is a lead byte of the
// only one that has).
bool DoubleByteCodePage()
{
    return IsLead('\x81');
}

// Bytes of the character at text[at], as the string class walks: 2 for a lead byte that has a
// second byte, else 1.
std::size_t CharBytesAt(std::string_view text, std::size_t at)
{
    return IsLead(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// Whether needle starts at a character of text and ends at the end of one (CharString::Find);
// doubleByte: the text's characters are the double-byte code page's, else its bytes.
bool FindWholeChars(std::string_view text, std::string_view needle, bool doubleByte)
{
    if (!doubleByte)
        return text.find(needle) != std::string_view::npos; // every byte is a character
    for (std::size_t at = 0; at + needle.size() <= text.size(); at += CharBytesAt(text, at)) {
        if (text.compare(at, needle.size(), needle) != 0)
            continue;
        std::size_t walked = 0;
        while (walked < needle.size())
            walked += CharBytesAt(text, at + walked);
        if (walked == needle.size())
            return true;
    }
    return false;
}

bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Bytes at the end of text that begin a UTF-8 sequence the text does not finish.
std::size_t UnfinishedUtf8(std::string_view text)
{
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

// One needle looked for in a text that comes in pieces. Pieces end at character boundaries; the
// window kept from one piece to the next is the shortest end of the text seen that a match
// reaching into the next piece can start in.
class BodyTextSearch::PieceSearch {
public:
    // doubleByte: the text is in the string class's code page (which may have double-byte
    // characters); false for UTF-8.
    PieceSearch(std::string_view needle, bool doubleByte)
        : m_needle(needle), m_doubleByte(doubleByte && DoubleByteCodePage())
    {
    }

    bool Found() const { return m_found; }

    void Feed(std::string_view piece)
    {
        if (m_found || m_needle.empty() || piece.empty())
            return;
        m_window.append(piece);
        if (FindWholeChars(m_window, m_needle, m_doubleByte)) {
            m_found = true;
            m_window.clear();
            return;
        }
        const std::size_t from = m_window.size() - std::min(m_window.size(), m_needle.size() - 1);
        std::size_t at = 0;
        if (!m_doubleByte) {
            at = from;
        } else {
            while (at < from)
                at += CharBytesAt(m_window, at);
        }
        m_window.erase(0, at);
    }

private:
    std::string_view m_needle;
    bool m_doubleByte;
    std::string m_window;
    bool m_found = false;
};

BodyTextSearch::BodyTextSearch(std::span<const BodyKeyword> keywords, bool utf8Text)
    : m_keywords(keywords), m_squeezer(!utf8Text), m_knownUtf8(utf8Text)
{
    const bool doubleByte = !utf8Text;
    for (const BodyKeyword& keyword : keywords) {
        m_asIs.emplace_back(keyword.Logic() == kLogicContains ? keyword.Needle() : std::string_view(), doubleByte);
        m_unicode.emplace_back(keyword.IgnoresCase() ? keyword.Needle() : std::string_view(), doubleByte);
        m_codePage.emplace_back(keyword.IgnoresCase() && !utf8Text ? keyword.Needle() : std::string_view(),
                                doubleByte);
    }
}

BodyTextSearch::~BodyTextSearch() = default;

void BodyTextSearch::Feed(std::string_view text)
{
    Squeezed(text, false);
}

void BodyTextSearch::Finish()
{
    Squeezed({}, true);
    if (!m_carry.empty())
        m_utf8 = false; // the text ends inside a sequence
}

bool BodyTextSearch::Found(std::size_t i) const
{
    if (m_keywords[i].Logic() == kLogicContains)
        return m_asIs[i].Found();
    if (m_knownUtf8)
        return m_unicode[i].Found();
    // Until the text ends, it may still turn out not to be UTF-8.
    return m_codePage[i].Found() && (!m_utf8 || m_unicode[i].Found());
}

bool BodyTextSearch::Decided() const
{
    for (std::size_t i = 0; i < m_keywords.size(); ++i) {
        if (!m_keywords[i].Needle().empty() && !Found(i))
            return false;
    }
    return true;
}

bool BodyTextSearch::Contains(std::size_t i) const
{
    if (m_keywords[i].Logic() == kLogicContains)
        return m_asIs[i].Found();
    if (!m_keywords[i].IgnoresCase())
        return false;
    return m_utf8 ? m_unicode[i].Found() : m_codePage[i].Found();
}

void BodyTextSearch::Squeezed(std::string_view text, bool last)
{
    m_squeezed.clear();
    m_squeezer.Feed(text, &m_squeezed);
    if (last)
        m_squeezer.Finish(&m_squeezed);
    if (m_squeezed.empty())
        return;
    for (PieceSearch& search : m_asIs)
        search.Feed(m_squeezed);
    if (m_carry.empty() && IsAscii(m_squeezed)) {
        // Both ways of upper-casing agree on ASCII, which is UTF-8 as it is.
        std::string upper(m_squeezed);
        for (char& c : upper)
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        for (PieceSearch& search : m_unicode)
            search.Feed(upper);
        for (PieceSearch& search : m_codePage)
            search.Feed(upper);
        return;
    }
    if (m_utf8) {
        m_carry.append(m_squeezed);
        const std::size_t whole = m_carry.size() - UnfinishedUtf8(m_carry);
        const std::string_view done(m_carry.data(), whole);
        if (qv::utf8::IsValid(done)) {
            const std::string upper = UpperUtf8(done);
            for (PieceSearch& search : m_unicode)
                search.Feed(upper);
            m_carry.erase(0, whole);
        } else {
            m_utf8 = false; // from now on only the code page's upper case counts
            m_carry.clear();
        }
    }
    if (m_knownUtf8)
        return;
    CharString upper(m_squeezed.c_str());
    upper.ToUpper();
    for (PieceSearch& search : m_codePage)
        search.Feed(upper.GetSafeBufferPtr());
}

void TagStripper::Take(char c, std::string* text)
{
    const bool escaped = m_afterBackslash;
    m_afterBackslash = c == '\\';
    if (c == '<' || c == '>') {
        if (escaped)
            return;
        if (c == '<')
            ++m_depth;
        else if (m_depth > 0)
            --m_depth;
        else
            text->push_back(c); // closes no tag: text
        return;
    }
    if (m_depth == 0)
        text->push_back(c);
}

void TagStripper::Feed(std::string_view html, std::string* text)
{
    for (const char c : html) {
        if (m_pendingLead) {
            if (m_depth == 0) {
                text->push_back(m_lead);
                text->push_back(c);
            }
            m_pendingLead = false;
            m_afterBackslash = false;
            continue;
        }
        if (m_doubleByte && IsLead(c)) {
            m_pendingLead = true;
            m_lead = c;
            continue;
        }
        Take(c, text);
    }
}

void TagStripper::Finish(std::string* text)
{
    if (m_pendingLead)
        Take(m_lead, text);
    m_pendingLead = false;
}

std::string TagStripper::StripTags(std::string_view html)
{
    std::string text;
    TagStripper stripper;
    stripper.Feed(html, &text);
    stripper.Finish(&text);
    return text;
}

BodyKeyword::BodyKeyword(const char* keyword, unsigned long logic) : m_logic(logic), m_hasKeyword(keyword && *keyword)
{
    if (logic == kLogicContains || IgnoresCase())
        m_needle = PreparedText(keyword, IgnoresCase());
}

bool BodyKeyword::Answer(bool contains, const RuleEngineHost& host) const
{
    return LogicAnswer(m_logic, contains, host);
}

std::string StoredTextCharset(std::string_view charset)
{
    const auto named = [charset](const char* name) {
        return charset.size() == std::strlen(name) && strncasecmp(charset.data(), name, charset.size()) == 0;
    };
    // Charset names are tokens; anything else is never handed to iconv (which would read "//"
    // suffixes as options).
    for (const char c : charset)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':' || c == '+'))
            return {};
    if (named("UTF-8") || named("UTF8") || named("US-ASCII") || named("ASCII"))
        return {};
    if (named("ISO-2022-JP"))
        return "CP932";
    if (named("ISO-8859-1") || named("LATIN1"))
        return "CP1252";
    return std::string(charset);
}

ScanResult ScanBodyFile(const std::string& path, bool html, std::span<const BodyKeyword> keywords,
                        std::vector<char>* contains, std::string_view charset)
{
    contains->assign(keywords.size(), 0);
    ReadOnlyFile file(path);
    if (file.Get() < 0)
        return ScanResult::CannotOpen;
    const auto failed = html ? ScanResult::CannotOpen : ScanResult::NothingToCompare;
    std::unique_ptr<qv::utf8::Utf8Converter> converter;
    if (const std::string source = StoredTextCharset(charset); !source.empty()) {
        converter = std::make_unique<qv::utf8::Utf8Converter>(source.c_str());
        if (!converter->IsOpen())
            converter.reset(); // a charset the system does not know: the bytes as they are
    }
    BodyTextSearch search(keywords, converter != nullptr);
    TagStripper stripper(converter == nullptr);
    const std::unique_ptr<char[]> buffer(new char[kPieceBytes]);
    std::string converted;
    std::string stripped;
    bool anyText = false; // a byte of text to compare came (an HTML part's NUL byte counts)
    bool ended = false;   // the text ended at a NUL byte
    while (!ended && !(anyText && search.Decided())) {
        const ssize_t n = read(file.Get(), buffer.get(), kPieceBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EIO ? failed : ScanResult::CannotOpen;
        std::string_view piece(buffer.get(), static_cast<std::size_t>(n));
        if (converter) {
            converted.clear();
            if (n == 0)
                converter->Finish(&converted);
            else
                converter->Feed(piece, &converted);
            piece = converted;
        }
        if (html) {
            stripped.clear();
            if (n == 0)
                stripper.Finish(&stripped);
            else
                stripper.Feed(piece, &stripped);
            piece = stripped;
        }
        anyText = anyText || !piece.empty();
        if (const std::size_t nul = piece.find('\0'); nul != std::string_view::npos) {
            piece = piece.substr(0, nul);
            ended = true;
        }
        search.Feed(piece);
        if (n == 0)
            break;
    }
    if (!anyText)
        return failed;
    search.Finish();
    for (std::size_t i = 0; i < keywords.size(); ++i)
        (*contains)[i] = search.Contains(i) ? 1 : 0;
    return ScanResult::Compared;
}

std::string ScanFailureText(ScanResult result, const std::string& path)
{
    return (result == ScanResult::NothingToCompare ? "Unable to read message body file "
                                                   : "Unable to open message body file ") +
           path + "\n";
}

} // namespace qv::rules
