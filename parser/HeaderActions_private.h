#pragma once
// The work behind the grammar's actions, kept out of the generated code. Every function takes
// over the texts and lists it is given (null stands for a value that memory could not hold).

#include "parser/HeaderTextBuilder.h"
#include "parser/ParameterValues.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAddress;
class CharString;
class DLinkedList;
struct EncodedWordText;
struct HeaderParseContext;

// a + separator + b (b is deleted); a null a gives a copy of b, a null b leaves a.
CharString* JoinTexts(CharString* a, const char* separator, CharString* b);
// prefix + text.
CharString* PrefixText(const char* prefix, CharString* text);
// A domain literal without its backslashes.
CharString* DomainLiteralText(CharString* literal);
// X-Mailer and Content-MD5: each CR LF becomes one space and takes one white-space character
// after it along; a CR LF at the very start goes without a space.
CharString* UnfoldText(CharString* text);
EncodedWordText* DecodeWord(CharString* charset, CharString* encoding, CharString* text);

// The words at the start of a mailbox, a group or a keyword, before it is known whether they are
// a display name, the local part of an address, or both (a display name and then a bare address).
class WordRun {
public:
    WordRun();
    ~WordRun();
    WordRun(const WordRun&) = delete;
    WordRun& operator=(const WordRun&) = delete;

    // Each takes over its argument (null adds nothing).
    void AddWord(CharString* word);
    void AddEncodedWord(EncodedWordText* word);
    // spaced: white space follows the period.
    void AddPeriod(bool spaced);

    // As a display name: the words joined by single spaces, a period put right after the word
    // before it, and a space after the period only where one followed it.
    CharString* TakePhrase();
    // As a local part (LocalPartText): null when they are none (an encoded word, two words
    // without a period between them, or no word at all).
    CharString* TakeLocalPart();
    // As the words of a bare address ("Ann Smith ann.smith"): the local part is the longest run
    // at their end that is one, but after a display name it does not reach back over a period
    // followed by white space ("Ann B. ann"); the words before it, if any, are the display name
    // (*name, else null). Null (and no name) when no local part ends them (they end in an
    // encoded word).
    CharString* TakeAddressWords(CharString** name);

private:
    struct Item;
    // Where the local part at the end begins (m_items.size() when there is none).
    std::size_t LocalPartStart() const;
    CharString* Phrase(std::size_t end);
    CharString* LocalPart(std::size_t begin) const;

    std::vector<Item> m_items;
};

// A local part as the address text keeps it: its words joined by periods as they were written
// (mobile carriers issued "a..b", ".a" and "a." by the million, and RFC 5322 4.4's obsolete local
// part reads them); one that holds a character no atom may hold (a blank of a quoted string, a
// special) is written as one quoted string, so that it stays one address.
std::string LocalPartText(std::string_view joined);

// The type and subtype of a Content-Type field; the subtype is empty when the field has none.
struct MediaType {
    ~MediaType();
    CharString* type = nullptr;
    CharString* subtype = nullptr;
};

// The parameters of a field while the grammar reads them: a parameter counts once the ";" after
// it or the end of the field confirms it.
struct ParameterRun {
    RawParameterList confirmed;
    std::unique_ptr<RawParameter> last;
};

// Appends item to list (a new list when list is null). When memory is exhausted, or the message
// has had all the addresses and keywords it may keep (the context's budget), the item is deleted
// and left out.
DLinkedList* AppendAddress(HeaderParseContext* context, DLinkedList* list, CAddress* address);
DLinkedList* AppendText(HeaderParseContext* context, DLinkedList* list, CharString* text);

// run (a new one when null) with parameter as its last, not yet confirmed parameter (left out
// when the message has had all the parameters it may keep).
ParameterRun* AddParameter(HeaderParseContext* context, ParameterRun* run, RawParameter* parameter);
// run with its last parameter confirmed.
ParameterRun* ConfirmParameter(ParameterRun* run);
// The confirmed parameters of run, with its last one when withLast (run is deleted).
RawParameterList* TakeParameters(ParameterRun* run, bool withLast);
void DeleteTextList(DLinkedList* list);

// words "@" domain (the local part alone when domain is null), or null when the words are no
// local part (both are deleted).
CharString* AddressText(WordRun* words, CharString* domain);
// The mailbox of a bare address: its words "@" domain, the words before its local part as the
// display name; with a null domain, words that are a local part alone. Null when the words hold
// no local part (both are deleted).
CAddress* MakeBareMailbox(WordRun* words, CharString* domain);
// Null (the phrase deleted) when address is null.
CAddress* MakeMailbox(CharString* phrase, CharString* address);
CAddress* MakeGroup(CharString* phrase, DLinkedList* members);
RawParameter* MakeRawParameter(CharString* attribute, CharString* value);
// A null subtype becomes the empty text.
MediaType* MakeMediaType(CharString* type, CharString* subtype);

// The parameters become the model's list as BuildParameters (ParameterValues.h) makes it.
void SetContentType(HeaderParseContext* context, MediaType* type, RawParameterList* parameters);
void SetContentDisposition(HeaderParseContext* context, CharString* disposition, RawParameterList* parameters);
void SetContentEncoding(HeaderParseContext* context, CharString* encoding);
void SetContentBase(HeaderParseContext* context, CharString* base, bool messageLevel);
// A Date field without a zone (kNoZone) is read as -0000.
inline constexpr int kNoZone = -100000;
// The hour of a time of twelve hours: meridiem is 0 after AM, 12 after PM, kNoMeridiem for a
// time of 24 hours. 12 AM is midnight and 12 PM noon; an hour that is no hour of twelve stays.
inline constexpr int kNoMeridiem = -1;
int ClockHour(int hour, int meridiem);
void SetDate(HeaderParseContext* context, int day, int month, int year, int hour, int minute, int second,
             int zone);
