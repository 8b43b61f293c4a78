#pragma once
// The work behind the grammar's actions, kept out of the generated code. Every function takes
// over the texts and lists it is given (null stands for a value that memory could not hold).

#include "parser/ParameterValues.h"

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

// Appends item to list (a new list when list is null). When memory is exhausted the item is
// deleted and left out.
DLinkedList* AppendAddress(DLinkedList* list, CAddress* address);
RawParameterList* AppendParameter(RawParameterList* list, RawParameter* parameter);
DLinkedList* AppendText(DLinkedList* list, CharString* text);
void DeleteTextList(DLinkedList* list);

CAddress* MakeMailbox(CharString* phrase, CharString* address);
CAddress* MakeGroup(CharString* phrase, DLinkedList* members);
RawParameter* MakeRawParameter(CharString* attribute, CharString* value);

// The parameters become the model's list as BuildParameters (ParameterValues.h) makes it.
void SetContentType(HeaderParseContext* context, CharString* type, CharString* subtype, RawParameterList* parameters);
void SetContentDisposition(HeaderParseContext* context, CharString* disposition, RawParameterList* parameters);
void SetContentEncoding(HeaderParseContext* context, CharString* encoding);
void SetContentBase(HeaderParseContext* context, CharString* base, bool messageLevel);
void SetDate(HeaderParseContext* context, int day, int month, int year, int hour, int minute, int second,
             int zone);
