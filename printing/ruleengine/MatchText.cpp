#include "printing/ruleengine/MatchText.h"

#include "printing/ruleengine/RuleEngineHost.h"

#include <string>

namespace qv::rules {

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The squeezed text, upper-cased when the logic ignores case.
CharString Prepared(const char* text, bool upper)
{
    CharString prepared = SqueezeSpaces(text);
    if (upper)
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
