#include "printing/ruleengine/InstructionTest.h"

#include "charstring/Utf8.h"
#include "mailstore/CRegPublication.h"
#include "printing/ruleengine/MatchBody.h"
#include "printing/ruleengine/MatchText.h"
#include "printing/ruleengine/RuleEngineHost.h"

#include <string_view>

#include <unicode/uchar.h>

namespace qv::rules {

namespace {

// Characters of a word, in ASCII: letters, digits, and the marks that join the pieces of an
// address or a name ("billing@example.com", "O'Brien", "Jean-Luc"), so that a piece of an address
// is no word of its own. Blanks and the other punctuation end a word.
bool IsWordAscii(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' ||
           c == '.' || c == '-' || c == '+' || c == '\'';
}

// Characters of a word beyond ASCII: all but Unicode's white space and punctuation, so that
// "山田太郎（営業部）", "山田太郎　営業部", "Billing<no-break space>Department" and "«Billing»" hold
// the words "山田太郎" and "Billing".
bool IsWordCharacter(char32_t c)
{
    if (c < 0x80)
        return IsWordAscii(c);
    const auto cp = static_cast<UChar32>(c);
    return !u_isUWhiteSpace(cp) && (U_GET_GC_MASK(cp) & U_GC_P_MASK) == 0;
}

// Whether the character of text that ends just before at (before: true), or that begins at at,
// is one of a word. A text that is no UTF-8 is taken byte by byte, every byte beyond ASCII a
// letter.
bool IsWordAt(std::string_view text, std::size_t at, bool before, bool utf8)
{
    std::size_t lead = before ? at - 1 : at;
    if (!utf8) {
        const auto byte = static_cast<unsigned char>(text[lead]);
        return byte >= 0x80 || IsWordAscii(byte);
    }
    while (before && lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    // No character begins in the middle of one (a name that is no UTF-8 found there): no end.
    const std::size_t length = qv::utf8::SequenceLength(text, lead);
    return length == 0 || IsWordCharacter(qv::utf8::CodePointAt(text, lead, length));
}

// Characters of a text: its UTF-8 sequences, or its bytes where it is not UTF-8.
std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    return count;
}

std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Whether the sender text holds the display name as whole words, ignoring case and runs of
// white space: where the name stands, it has a character that is no word character
// (IsWordCharacter), or the text's end, on either side. A name shorter than kMinDisplayNameChars
// never counts.
bool HoldsDisplayName(const char* sender, const char* name)
{
    const std::string preparedName = PreparedText(name, true);
    const std::string_view wanted = TrimBlanks(preparedName);
    if (CharacterCount(wanted) < kMinDisplayNameChars)
        return false;
    const std::string text = PreparedText(sender, true);
    const bool utf8 = qv::utf8::IsValid(text);
    for (std::size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
        const std::size_t end = at + wanted.size();
        if ((at == 0 || !IsWordAt(text, at, true, utf8)) && (end == text.size() || !IsWordAt(text, end, false, utf8)))
            return true;
    }
    return false;
}

} // namespace

Instruction Instruction::From(const CRegPublication& stored)
{
    Instruction instruction;
    instruction.name = stored.GetName();
    instruction.active = stored.GetActive();
    instruction.sender = stored.GetSenderCStr();
    instruction.subjectKeyword = stored.GetSubjectKeywordCStr();
    instruction.subjectLogic = stored.GetSubjectLogic();
    instruction.bodyKeyword = stored.GetBodyKeywordCStr();
    instruction.bodyLogic = stored.GetBodyLogic();
    return instruction;
}

bool SenderMatches(const char* sender, const RuleViewRow& row, const RuleEngineHost& host)
{
    const char* name = row.senderName.c_str();
    return MatchText(name, sender, kLogicContainsNoCase, host) || HoldsDisplayName(sender, name) ||
           MatchText(row.senderAddress.c_str(), sender, kLogicContainsNoCase, host);
}

bool InstructionMatches(const Instruction& instruction, const RuleViewRow& row, MessageBody& body,
                        std::size_t bodyKeyword, const RuleEngineHost& host)
{
    if (!instruction.sender.empty()) {
        const bool matches = SenderMatches(instruction.sender.c_str(), row, host);
        host.Log(kLogVerbose, matches ? "Sender matches\n" : "Sender does not match\n");
        if (!matches)
            return false;
    }
    if (!instruction.subjectKeyword.empty()) {
        const bool matches =
            MatchText(row.subject.c_str(), instruction.subjectKeyword.c_str(), instruction.subjectLogic, host);
        host.Log(kLogVerbose, matches ? "Subject matches\n" : "Subject does not match\n");
        if (!matches)
            return false;
    }
    if (!body.MatchBody(bodyKeyword, host)) {
        host.Log(kLogVerbose, "Body does not match\n");
        return false;
    }
    if (!instruction.bodyKeyword.empty())
        host.Log(kLogVerbose, "Body matches\n");
    return true;
}

} // namespace qv::rules
