#include "printing/ruleengine/MatchText.h"

#include "charstring/Utf8.h"
#include "printing/ruleengine/RuleEngineHost.h"

#include <clocale>
#include <string>
#include <string_view>
#include <wctype.h>

namespace qv::rules {

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The C.UTF-8 locale, whose case mappings are Unicode's; null where the system lacks it (then
// only ASCII letters change case).
locale_t Utf8Locale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t UpperCodePoint(char32_t cp)
{
    if (cp < 0x80)
        return cp >= 'a' && cp <= 'z' ? cp - 0x20 : cp;
    const locale_t locale = Utf8Locale();
    return locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), locale)) : cp;
}

} // namespace

std::string UpperUtf8(std::string_view text)
{
    std::string upper;
    upper.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = qv::utf8::SequenceLength(text, i);
        qv::utf8::Append(&upper, UpperCodePoint(qv::utf8::CodePointAt(text, i, length)));
        i += length;
    }
    return upper;
}

// The squeezed text, upper-cased when the logic ignores case: by Unicode's rules when it is
// UTF-8 (stored header texts, and keywords as the console and .reg files write them), else by
// the string class's code page (a part file in another charset).
std::string PreparedText(const char* text, bool ignoreCase)
{
    const CharString squeezed = SqueezeSpaces(text);
    const std::string_view bytes(squeezed.GetSafeBufferPtr() ? squeezed.GetSafeBufferPtr() : "", squeezed.ByteLength());
    if (!ignoreCase)
        return std::string(bytes);
    if (qv::utf8::IsValid(bytes))
        return UpperUtf8(bytes);
    CharString upper = squeezed;
    upper.ToUpper();
    return upper.GetSafeBufferPtr() ? upper.GetSafeBufferPtr() : "";
}

bool IsDoubleByteLead(unsigned char byte)
{
    // Shift-JIS lead bytes, the same ranges the string class walks by.
    return CharString::GetCodePage() == 932 && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

CharString SqueezeSpaces(const char* text)
{
    std::string squeezed;
    SpaceSqueezer squeezer;
    squeezer.Feed(text ? text : "", &squeezed);
    squeezer.Finish(&squeezed);
    return CharString(squeezed.c_str());
}

void SpaceSqueezer::Feed(std::string_view text, std::string* out)
{
    for (const char c : text) {
        if (m_pendingLead) {
            // The second byte of a double-byte character, whatever it is.
            out->push_back(m_lead);
            out->push_back(c);
            m_pendingLead = false;
            continue;
        }
        const bool white = IsWhiteSpace(c);
        if (white && !m_inRun)
            out->push_back(' ');
        m_inRun = white;
        if (white)
            continue;
        if (m_doubleByte && IsDoubleByteLead(static_cast<unsigned char>(c))) {
            m_pendingLead = true;
            m_lead = c;
            continue;
        }
        out->push_back(c);
    }
}

void SpaceSqueezer::Finish(std::string* out)
{
    if (m_pendingLead)
        out->push_back(m_lead);
    m_pendingLead = false;
}

bool LogicAnswer(unsigned long logic, bool contains, const RuleEngineHost& host)
{
    switch (logic) {
    case kLogicAlways:
        return true;
    case kLogicContains:
    case kLogicContainsNoCase:
        return contains;
    case kLogicLacksNoCase:
        return !contains;
    default:
        host.Log(kLogError, "RuleEngine found invalid comparison logic\n");
        return false;
    }
}

bool MatchText(const char* text, const char* keyword, unsigned long logic, const RuleEngineHost& host)
{
    if (logic != kLogicContains && logic != kLogicContainsNoCase && logic != kLogicLacksNoCase)
        return LogicAnswer(logic, false, host);
    const bool ignoreCase = logic != kLogicContains;
    const CharString haystack(PreparedText(text, ignoreCase).c_str());
    const CharString needle(PreparedText(keyword, ignoreCase).c_str());
    return LogicAnswer(logic, haystack.Find(needle, 0) != CharString::kNotFound, host);
}

} // namespace qv::rules
