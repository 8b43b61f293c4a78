#include "parser/HeaderActions_private.h"

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "parser/CAddress.h"
#include "parser/CContentInfo.h"
#include "parser/CDateTime.h"
#include "parser/CHeader.h"
#include "parser/CParameter.h"
#include "parser/EncodedWord.h"
#include "parser/HeaderParse_private.h"
#include "parser/OwnedList.h"
#include "parser/ParserLimits.h"
#include "parser/ParserText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

// One more address (or keyword) or parameter of the message, when its budget allows it.
bool TakeAddress(HeaderParseContext* context)
{
    return !context->budget || context->budget->TakeAddress();
}

bool TakeParameter(HeaderParseContext* context)
{
    return !context->budget || context->budget->TakeParameter();
}

template <typename T>
DLinkedList* Append(HeaderParseContext* context, DLinkedList* list, T* item)
{
    if (!item)
        return list;
    if (!TakeAddress(context)) {
        delete item;
        return list;
    }
    if (!list)
        list = new DLinkedList;
    if (!list || !list->InsertLast(item))
        delete item;
    return list;
}

CharString* Replaced(CharString* text, const std::string& bytes)
{
    if (text)
        text->CopyBytesFrom(bytes.data(), bytes.size());
    return text;
}

} // namespace

CharString* JoinTexts(CharString* a, const char* separator, CharString* b)
{
    if (!a)
        return b;
    std::string joined(TextOf(a));
    joined += separator;
    joined += TextOf(b);
    delete b;
    return Replaced(a, joined);
}

CharString* PrefixText(const char* prefix, CharString* text)
{
    if (!text)
        return nullptr;
    return Replaced(text, prefix + std::string(TextOf(text)));
}

CharString* DomainLiteralText(CharString* literal)
{
    std::string text;
    for (char c : TextOf(literal)) {
        if (c != '\\')
            text.push_back(c);
    }
    return Replaced(literal, text);
}

CharString* UnfoldText(CharString* text)
{
    std::string_view in = TextOf(text);
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
            if (i > 0)
                out.push_back(' ');
            i += 1;
            if (i + 1 < in.size() && (in[i + 1] == ' ' || in[i + 1] == '\t'))
                i += 1;
            continue;
        }
        out.push_back(in[i]);
    }
    return Replaced(text, out);
}

EncodedWordText* DecodeWord(CharString* charset, CharString* encoding, CharString* text)
{
    auto* word = new EncodedWordText(ReadEncodedWord(TextOf(charset), TextOf(encoding), TextOf(text)));
    delete charset;
    delete encoding;
    delete text;
    return word;
}

DLinkedList* AppendAddress(HeaderParseContext* context, DLinkedList* list, CAddress* address)
{
    return Append(context, list, address);
}

// One item of a WordRun: a word, an encoded word or a period.
struct WordRun::Item {
    std::unique_ptr<CharString> word;
    std::unique_ptr<EncodedWordText> encoded;
    bool spaced = false; // of a period: white space follows it

    bool IsPeriod() const { return !word && !encoded; }
};

WordRun::WordRun() = default;
WordRun::~WordRun() = default;

void WordRun::AddWord(CharString* word)
{
    if (word)
        m_items.push_back(Item{std::unique_ptr<CharString>(word), nullptr});
}

void WordRun::AddEncodedWord(EncodedWordText* word)
{
    if (word)
        m_items.push_back(Item{nullptr, std::unique_ptr<EncodedWordText>(word)});
}

void WordRun::AddPeriod(bool spaced)
{
    m_items.push_back(Item{nullptr, nullptr, spaced});
}

std::size_t WordRun::LocalPartStart() const
{
    // From the end: words with a period between every two of them, and periods anywhere.
    std::size_t begin = m_items.size();
    bool word = false;     // the item after begin is a word
    bool anyWord = false;
    while (begin > 0) {
        const Item& item = m_items[begin - 1];
        if (item.encoded || (item.word && word))
            break;
        word = item.word != nullptr;
        anyWord = anyWord || word;
        --begin;
    }
    return anyWord ? begin : m_items.size();
}

CharString* WordRun::Phrase(std::size_t end)
{
    HeaderTextBuilder phrase;
    for (std::size_t i = 0; i < end; ++i) {
        Item& item = m_items[i];
        if (item.word)
            phrase.AddPhraseWord(item.word.release());
        else if (item.encoded)
            phrase.AddPhraseEncodedWord(item.encoded.release());
        else
            phrase.AddPhrasePeriod(item.spaced);
    }
    return phrase.Take();
}

CharString* WordRun::LocalPart(std::size_t begin) const
{
    std::string joined;
    for (std::size_t i = begin; i < m_items.size(); ++i)
        joined += m_items[i].word ? TextOf(m_items[i].word.get()) : std::string_view(".");
    return NewText(LocalPartText(joined));
}

CharString* WordRun::TakePhrase()
{
    return Phrase(m_items.size());
}

CharString* WordRun::TakeLocalPart()
{
    return LocalPartStart() == 0 ? LocalPart(0) : nullptr;
}

CharString* WordRun::TakeAddressWords(CharString** name)
{
    *name = nullptr;
    std::size_t begin = LocalPartStart();
    if (begin == m_items.size())
        return nullptr;
    if (begin > 0) {
        // After a display name, a period followed by white space ends the name's last word
        // ("Ann B. ann@example.com"): the local part begins after it.
        for (std::size_t i = m_items.size(); i-- > begin + 1;) {
            if (m_items[i - 1].IsPeriod() && m_items[i - 1].spaced && m_items[i].word) {
                begin = i;
                break;
            }
        }
    }
    CharString* local = LocalPart(begin);
    if (begin > 0)
        *name = Phrase(begin);
    return local;
}

std::string LocalPartText(std::string_view joined)
{
    // The characters of an atom (the scanner's), and the periods between atoms.
    auto plain = [](unsigned char c) {
        return c > 0x20 && c != 0x7F && !std::strchr("()<>@,;:\\\"[]", c);
    };
    if (std::all_of(joined.begin(), joined.end(), plain))
        return std::string(joined);
    std::string quoted = "\"";
    for (const char c : joined) {
        if (c == '"' || c == '\\')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

MediaType::~MediaType()
{
    delete type;
    delete subtype;
}

ParameterRun* AddParameter(HeaderParseContext* context, ParameterRun* run, RawParameter* parameter)
{
    if (!run)
        run = new ParameterRun;
    run->last.reset(parameter && TakeParameter(context) ? parameter : nullptr);
    if (!run->last)
        delete parameter;
    return run;
}

ParameterRun* ConfirmParameter(ParameterRun* run)
{
    if (run->last) {
        run->confirmed.push_back(std::move(*run->last));
        run->last.reset();
    }
    return run;
}

RawParameterList* TakeParameters(ParameterRun* run, bool withLast)
{
    std::unique_ptr<ParameterRun> owned(run);
    if (withLast)
        ConfirmParameter(run);
    return new RawParameterList(std::move(run->confirmed));
}

DLinkedList* AppendText(HeaderParseContext* context, DLinkedList* list, CharString* text)
{
    return Append(context, list, text);
}

void DeleteTextList(DLinkedList* list)
{
    DeleteOwnedList<CharString>(list);
}

CharString* AddressText(WordRun* words, CharString* domain)
{
    std::unique_ptr<WordRun> owned(words);
    std::unique_ptr<CharString> ownedDomain(domain);
    CharString* local = words->TakeLocalPart();
    if (!local || !domain)
        return local;
    return JoinTexts(local, "@", ownedDomain.release());
}

CAddress* MakeBareMailbox(WordRun* words, CharString* domain)
{
    if (!domain)
        return MakeMailbox(nullptr, AddressText(words, nullptr));
    std::unique_ptr<WordRun> owned(words);
    std::unique_ptr<CharString> ownedDomain(domain);
    CharString* name = nullptr;
    CharString* local = words->TakeAddressWords(&name);
    if (local)
        local = JoinTexts(local, "@", ownedDomain.release());
    return MakeMailbox(name, local);
}

CAddress* MakeMailbox(CharString* phrase, CharString* address)
{
    if (!address) {
        delete phrase;
        return nullptr;
    }
    return CInternetAddress::FindOrMake(phrase, address);
}

CAddress* MakeGroup(CharString* phrase, DLinkedList* members)
{
    return CGroup::FindOrMake(phrase, members);
}

RawParameter* MakeRawParameter(CharString* attribute, CharString* value)
{
    auto* parameter = new RawParameter{std::string(TextOf(attribute)), std::string(TextOf(value))};
    delete attribute;
    delete value;
    return parameter;
}

MediaType* MakeMediaType(CharString* type, CharString* subtype)
{
    auto* media = new MediaType;
    media->type = type;
    media->subtype = subtype ? subtype : NewText("");
    return media;
}

void SetContentType(HeaderParseContext* context, MediaType* type, RawParameterList* parameters)
{
    std::unique_ptr<MediaType> ownedType(type);
    std::unique_ptr<RawParameterList> owned(parameters);
    context->info->SetType(std::exchange(type->type, nullptr), std::exchange(type->subtype, nullptr),
                           BuildParameters(parameters));
}

void SetContentDisposition(HeaderParseContext* context, CharString* disposition, RawParameterList* parameters)
{
    std::unique_ptr<RawParameterList> owned(parameters);
    context->info->SetDisposition(
        CContentInfo::DispositionFromName(disposition ? disposition->GetSafeBufferPtr() : nullptr),
        BuildParameters(parameters));
    delete disposition;
}

void SetContentEncoding(HeaderParseContext* context, CharString* encoding)
{
    context->info->SetEncoding(CContentInfo::EncodingFromName(encoding ? encoding->GetSafeBufferPtr() : nullptr));
    delete encoding;
}

void SetContentBase(HeaderParseContext* context, CharString* base, bool messageLevel)
{
    if (messageLevel)
        context->header->SetContentBase(base);
    else
        context->info->SetBase(base);
}

int ClockHour(int hour, int meridiem)
{
    if (meridiem == kNoMeridiem || hour < 1 || hour > 12)
        return hour;
    return hour % 12 + meridiem;
}

void SetDate(HeaderParseContext* context, int day, int month, int year, int hour, int minute, int second, int zone)
{
    auto s = [](int value) { return static_cast<short>(value); };
    if (zone == kNoZone)
        zone = 0;
    context->header->SetDateTime(
        new CDateTime(s(day), s(month), s(year), s(hour), s(minute), s(second), s(zone)));
}
