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
CharString Prepared(const char* text, bool upper)
{
    CharString prepared = SqueezeSpaces(text);
    if (!upper)
        return prepared;
    const std::string_view bytes(prepared.GetSafeBufferPtr() ? prepared.GetSafeBufferPtr() : "", prepared.ByteLength());
    if (qv::utf8::IsValid(bytes))
        return CharString(UpperUtf8(bytes).c_str());
    prepared.ToUpper();
    return prepared;
}

} // namespace

bool IsDoubleByteLead(unsigned char byte)
{
    // Shift-JIS lead bytes, the same ranges the string class walks by.
    return CharString::GetCodePage() == 932 && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

CharString SqueezeSpaces(const char* text)
{
    std::string squeezed;
    bool inRun = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        const bool white = IsWhiteSpace(*p);
        if (white && !inRun)
            squeezed += ' ';
        inRun = white;
        if (white)
            continue;
        if (IsDoubleByteLead(static_cast<unsigned char>(*p)) && p[1])
            squeezed += *p++;
        squeezed += *p;
    }
    return CharString(squeezed.c_str());
}

bool MatchText(const char* text, const char* keyword, unsigned long logic, const RuleEngineHost& host)
{
    if (logic == kLogicAlways)
        return true;
    if (logic != kLogicContains && logic != kLogicContainsNoCase && logic != kLogicLacksNoCase) {
        host.Log(kLogError, "RuleEngine found invalid comparison logic\n");
        return false;
    }
    const bool ignoreCase = logic != kLogicContains;
    const CharString haystack = Prepared(text, ignoreCase);
    const CharString needle = Prepared(keyword, ignoreCase);
    const bool contains = haystack.Find(needle, 0) != CharString::kNotFound;
    return logic == kLogicLacksNoCase ? !contains : contains;
}

} // namespace qv::rules
