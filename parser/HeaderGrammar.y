/* The grammar of message and part headers. Every field fills the CHeader or the CContentInfo of
   the parse context; a field that does not fit its form is skipped up to its end and the header
   is read on. */

%define api.pure full
/* Reductions by default only where a state has nothing else to do: a syntax error is then seen
   at the token that causes it, so the error rules of the address lists recover right there. */
%define lr.default-reduction consistent
/* Two conflicts, on the error token after a complete "local-part @ domain", bare or in angle
   brackets that need not be closed: an error there is taken by that address (shift), which keeps
   it, and not by the list after reducing it. */
%expect 2
%define api.prefix {qvh}
%param {void* scanner}
%parse-param {HeaderParseContext* context}

%code requires {
#include "parser/HeaderParse_private.h"
#include "parser/ParameterValues.h"
class CAddress;
class CharString;
class CParameter;
class DLinkedList;
class HeaderTextBuilder;
class WordRun;
struct EncodedWordText;
struct MediaType;
struct ParameterRun;
}

%code {
#include "charstring/CharString.h"
#include "parser/CAddress.h"
#include "parser/CParameter.h"
#include "parser/CContentInfo.h"
#include "parser/CHeader.h"
#include "parser/EncodedWord.h"
#include "parser/HeaderActions_private.h"
#include "parser/HeaderTextBuilder.h"
#include "parser/ParserText.h"

// The parser stack starts with room for 200 states and may grow to 10000; a header that needs
// more ends there.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

int qvhlex(QVHSTYPE* value, void* scanner);

static void qvherror(void*, HeaderParseContext*, const char*)
{
    // Syntax errors are recovered field by field; nothing to report.
}
}

%union {
    CharString* text;
    int number;
    DLinkedList* list;
    CAddress* address;
    HeaderTextBuilder* builder;
    EncodedWordText* encoded;
    RawParameter* rawParameter;
    RawParameterList* rawParameters;
    ParameterRun* parameterRun;
    WordRun* words;
    MediaType* mediaType;
}

%token END_OF_FIELD COLON AT SEMICOLON SLASH EQUALS COMMA LESS GREATER
%token EW_START EW_END QUOTE DAY OVERLONG
%token <text> ATOM VALUE TEXT DOMAIN_LITERAL CHUNK BLANKS UNKNOWN_FIELD
/* A period's value is 1 when white space follows it, else 0 (for a period in a display name). */
%token <number> NUMBER MONTH ZONE PERIOD
/* AM or PM (a time of twelve hours): 0 or 12. */
%token <number> MERIDIEM
%token F_DATE F_SENDER F_REPLY_TO F_FROM F_TO F_CC F_BCC F_KEYWORDS F_SUBJECT
%token F_CONTENT_TYPE F_CONTENT_DESCRIPTION F_CONTENT_TRANSFER_ENCODING F_CONTENT_MD5 F_CONTENT_ID
%token F_MESSAGE_CONTENT_BASE F_PART_CONTENT_BASE F_CONTENT_DISPOSITION F_X_MAILER
%token F_X_CONTENT_VECTOR F_X_CONTENT_PROVIDER F_X_CONTENT_UNSUBSCRIBE F_CONTENT_LOCATION

%type <text> word quoted_string local_part domain sub_domain addr_spec angle_addr route
%type <text> phrase_text one_value
%type <number> seconds meridiem zone zones periods
%type <list> address_list mailbox_list members keywords keyword_list bcc_list
%type <address> address mailbox group
%type <encoded> encoded_word
%type <rawParameters> field_parameters
%type <parameterRun> parameters
%type <rawParameter> parameter
%type <builder> pieces quoted_pieces
%type <words> words
%type <mediaType> media_type

%destructor { delete $$; } <text>
%destructor { DeleteTextList($$); } keywords keyword_list
%destructor { CHeader::DeleteList($$); } address_list mailbox_list members bcc_list
%destructor { delete $$; } <address> <builder> <encoded> <rawParameter> <rawParameters> <parameterRun>
%destructor { delete $$; } <words> <mediaType>

%%

header
    : %empty
    | header field
    ;

field
    : date_field
    | F_FROM COLON address_list END_OF_FIELD            { context->header->SetFrom($3); }
    | F_SENDER COLON mailbox_list END_OF_FIELD          { context->header->SetSender($3); }
    | F_REPLY_TO COLON address_list END_OF_FIELD        { context->header->SetReplyRecipients($3); }
    | F_TO COLON address_list END_OF_FIELD              { context->header->SetToRecipients($3); }
    | F_CC COLON address_list END_OF_FIELD              { context->header->SetCcRecipients($3); }
    | F_BCC COLON bcc_list END_OF_FIELD                 { context->header->SetBccRecipients($3); }
    | F_KEYWORDS COLON keywords END_OF_FIELD            { context->header->SetKeywords($3); }
    | F_SUBJECT COLON pieces END_OF_FIELD               { context->header->SetSubject($3->Take()); delete $3; }
    | F_CONTENT_DESCRIPTION COLON pieces END_OF_FIELD   { context->info->SetDescription($3->Take()); delete $3; }
    | F_X_MAILER COLON TEXT END_OF_FIELD                { context->header->SetXMailer(UnfoldText($3)); }
    | F_CONTENT_MD5 COLON TEXT END_OF_FIELD             { context->info->SetDigest(UnfoldText($3)); }
    | F_X_CONTENT_VECTOR COLON VALUE END_OF_FIELD       { context->header->SetXContentVector($3); }
    | F_X_CONTENT_PROVIDER COLON VALUE END_OF_FIELD     { context->header->SetXContentProvider($3); }
    | F_X_CONTENT_UNSUBSCRIBE COLON VALUE END_OF_FIELD  { context->header->SetXContentUnsubscribe($3); }
    | F_MESSAGE_CONTENT_BASE COLON one_value END_OF_FIELD { SetContentBase(context, $3, true); }
    | F_PART_CONTENT_BASE COLON one_value END_OF_FIELD  { SetContentBase(context, $3, false); }
    | F_CONTENT_LOCATION COLON one_value END_OF_FIELD   { context->info->SetLocation($3); }
    | F_CONTENT_ID COLON LESS local_part GREATER END_OF_FIELD { context->info->SetID($4); }
    | F_CONTENT_ID COLON LESS local_part AT domain GREATER END_OF_FIELD
                                                        { context->info->SetID(JoinTexts($4, "@", $6)); }
    | F_CONTENT_TRANSFER_ENCODING COLON ATOM END_OF_FIELD { SetContentEncoding(context, $3); }
    | F_CONTENT_DISPOSITION COLON ATOM field_parameters { SetContentDisposition(context, $3, $4); }
    | F_CONTENT_TYPE COLON media_type field_parameters  { SetContentType(context, $3, $4); }
    | UNKNOWN_FIELD COLON END_OF_FIELD                  { delete $1; }
    | UNKNOWN_FIELD COLON TEXT END_OF_FIELD             { delete $1; delete $3; }
    | error END_OF_FIELD                                { yyerrok; }
    ;

/* Dates as RFC 5322 writes them, with its obsolete forms and those of common practice: the day
   name may be missing, written in full or without its comma, the month written in full, the
   date written with dashes ("1-Jul-2024", from the scanner), a zone given more than once (the
   first counts), the form of asctime ("Mon Jul  1 10:00:00 2024", with a zone after the time
   or the year), or a time of twelve hours (AM, PM, a.m. or p.m. after it). */
date_field
    : F_DATE COLON day NUMBER MONTH NUMBER NUMBER COLON NUMBER seconds meridiem zone END_OF_FIELD
        { SetDate(context, $4, $5, $6, ClockHour($7, $11), $9, $10, $12); }
    | F_DATE COLON day MONTH NUMBER NUMBER COLON NUMBER seconds meridiem zone NUMBER zone END_OF_FIELD
        { SetDate(context, $5, $4, $12, ClockHour($6, $10), $8, $9, $11 != kNoZone ? $11 : $13); }
    ;

meridiem
    : %empty        { $$ = kNoMeridiem; }
    | MERIDIEM      { $$ = $1; }
    ;

day
    : %empty
    | DAY
    | DAY COMMA
    ;

seconds
    : %empty        { $$ = 0; }
    | COLON NUMBER  { $$ = $2; }
    ;

zone
    : %empty        { $$ = kNoZone; }
    | zones         { $$ = $1; }
    ;

zones
    : ZONE          { $$ = $1; }
    | zones ZONE    { $$ = $1; }
    ;

/* Addresses (RFC 822 with the route of RFC 822's route-addr; a route's further domains may be
   written with or without their at-sign). A piece of a list that does not parse costs no more
   than itself: a mailbox that goes wrong before its angle brackets keeps the address in them
   (without a display name), one that goes wrong otherwise is left out, and text after a complete
   address is dropped up to the next comma; the list goes on after it. An angle address that is
   not closed ends with its list item.

   A display name before an empty address ("MAILER-DAEMON <>", as bounces are sent) keeps the
   name with an empty address; an empty address alone has nothing to keep.

   The words at the start of a mailbox are the local part of its address, a display name when
   "<" or a group's ":" follows them (it may hold periods, RFC 5322 4.1's obsolete phrase: "Joe
   Q. Public"), or, before the at-sign of an address without angle brackets, a display name and
   the local part after it ("Ann Smith ann@example.com"); which of them they are is known only
   after them (WordRun). A local part keeps its periods as written ("a..b", ".a", "a."), and so
   does a domain ("example..com"). */

address_list
    : address                       { $$ = AppendAddress(context, nullptr, $1); }
    | address_list COMMA address    { $$ = AppendAddress(context, $1, $3); }
    | address_list error            { $$ = $1; }
    ;

bcc_list
    : %empty                        { $$ = nullptr; }
    | address_list                  { $$ = $1; }
    ;

address
    : mailbox
    | group
    ;

group
    : words COLON members SEMICOLON { $$ = MakeGroup($1->TakePhrase(), $3); delete $1; }
    ;

members
    : %empty                        { $$ = nullptr; }
    | mailbox_list                  { $$ = $1; }
    ;

mailbox_list
    : mailbox                       { $$ = AppendAddress(context, nullptr, $1); }
    | mailbox_list COMMA mailbox    { $$ = AppendAddress(context, $1, $3); }
    | mailbox_list error            { $$ = $1; }
    ;

mailbox
    : words                                 { $$ = MakeBareMailbox($1, nullptr); }
    | words AT domain                       { $$ = MakeBareMailbox($1, $3); }
    | words AT domain error                 { $$ = MakeBareMailbox($1, $3); }
    | route COLON words                     { delete $1; $$ = MakeMailbox(nullptr, AddressText($3, nullptr)); }
    | route COLON words AT domain           { delete $1; $$ = MakeMailbox(nullptr, AddressText($3, $5)); }
    | angle_addr                            { $$ = MakeMailbox(nullptr, $1); }
    | words angle_addr                      { $$ = MakeMailbox($1->TakePhrase(), $2); delete $1; }
    | words LESS GREATER                    { $$ = MakeMailbox($1->TakePhrase(), NewText("")); delete $1; }
    | error angle_addr                      { $$ = MakeMailbox(nullptr, $2); yyerrok; }
    | error                                 { $$ = nullptr; yyerrok; }
    ;

/* The address in angle brackets; null when its words are no local part. */
angle_addr
    : LESS addr_spec GREATER                { $$ = $2; }
    | LESS addr_spec                        { $$ = $2; }
    ;

/* A source route only names the relays on the way: the address is what follows its colon. */
addr_spec
    : words                                 { $$ = AddressText($1, nullptr); }
    | words AT domain                       { $$ = AddressText($1, $3); }
    | words AT domain error                 { $$ = AddressText($1, $3); }
    | route COLON words                     { delete $1; $$ = AddressText($3, nullptr); }
    | route COLON words AT domain           { delete $1; $$ = AddressText($3, $5); }
    ;

route
    : AT domain                     { $$ = PrefixText("@", $2); }
    | route COMMA domain            { $$ = JoinTexts($1, ",", $3); }
    | route COMMA AT domain         { $$ = JoinTexts($1, ",@", $4); }
    ;

local_part
    : word                          { $$ = $1; }
    | local_part PERIOD word        { $$ = JoinTexts($1, ".", $3); }
    ;

domain
    : sub_domain                    { $$ = $1; }
    | domain periods sub_domain     { $$ = JoinTexts($1, std::string($2, '.').c_str(), $3); }
    ;

periods
    : PERIOD                        { $$ = 1; }
    | periods PERIOD                { $$ = $1 + 1; }
    ;

sub_domain
    : ATOM                          { $$ = $1; }
    | DOMAIN_LITERAL                { $$ = DomainLiteralText($1); }
    ;

phrase_text
    : words                         { $$ = $1->TakePhrase(); delete $1; }
    ;

words
    : word                          { $$ = new WordRun; $$->AddWord($1); }
    | encoded_word                  { $$ = new WordRun; $$->AddEncodedWord($1); }
    | PERIOD                        { $$ = new WordRun; $$->AddPeriod($1 != 0); }
    | words word                    { $$ = $1; $$->AddWord($2); }
    | words encoded_word            { $$ = $1; $$->AddEncodedWord($2); }
    | words PERIOD                  { $$ = $1; $$->AddPeriod($2 != 0); }
    ;

word
    : ATOM                          { $$ = $1; }
    | quoted_string                 { $$ = $1; }
    ;

quoted_string
    : QUOTE quoted_pieces QUOTE     { $$ = $2->Take(); delete $2; }
    ;

/* An empty quoted string is an empty text. */
quoted_pieces
    : %empty                        { $$ = new HeaderTextBuilder; }
    | quoted_pieces CHUNK           { $$ = $1; $$->AddQuotedText($2); }
    | quoted_pieces encoded_word    { $$ = $1; $$->AddEncodedWord($2); }
    ;

/* An encoded word may hold no text at all (mailers write "=?utf-8?q??=" for a name-less user). */
encoded_word
    : EW_START CHUNK CHUNK CHUNK EW_END { $$ = DecodeWord($2, $3, $4); }
    | EW_START CHUNK CHUNK EW_END       { $$ = DecodeWord($2, $3, nullptr); }
    ;

/* Keywords, Subject and Content-Description, one-value fields, parameters. */

keywords
    : %empty                        { $$ = nullptr; }
    | keyword_list                  { $$ = $1; }
    ;

keyword_list
    : phrase_text                   { $$ = AppendText(context, nullptr, $1); }
    | keyword_list COMMA phrase_text { $$ = AppendText(context, $1, $3); }
    ;

pieces
    : %empty                        { $$ = new HeaderTextBuilder; }
    | pieces CHUNK                  { $$ = $1; $$->AddText($2); }
    | pieces BLANKS                 { $$ = $1; $$->AddSpace($2); }
    | pieces encoded_word           { $$ = $1; $$->AddEncodedWord($2); }
    ;

one_value
    : VALUE                         { $$ = $1; }
    | quoted_string                 { $$ = $1; }
    ;

/* A media type without its subtype keeps its type (with an empty subtype). */
media_type
    : ATOM SLASH ATOM               { $$ = MakeMediaType($1, $3); }
    | ATOM                          { $$ = MakeMediaType($1, nullptr); }
    ;

/* The parameters of Content-Type and Content-Disposition, up to the end of the field. Empty ones
   (";;") are allowed; at a syntax error the parameters before the one it stands in are kept and
   the rest of the field is dropped (the type or disposition itself stays). */
field_parameters
    : END_OF_FIELD                  { $$ = nullptr; }
    | parameters END_OF_FIELD       { $$ = TakeParameters($1, true); }
    | parameters error END_OF_FIELD { $$ = TakeParameters($1, false); yyerrok; }
    | error END_OF_FIELD            { $$ = nullptr; yyerrok; }
    ;

parameters
    : parameter                     { $$ = AddParameter(context, nullptr, $1); }
    | SEMICOLON                     { $$ = AddParameter(context, nullptr, nullptr); }
    | SEMICOLON parameter           { $$ = AddParameter(context, nullptr, $2); }
    | parameters SEMICOLON          { $$ = ConfirmParameter($1); }
    | parameters SEMICOLON parameter { $$ = AddParameter(context, ConfirmParameter($1), $3); }
    ;

parameter
    : ATOM EQUALS ATOM              { $$ = MakeRawParameter($1, $3); }
    | ATOM EQUALS quoted_string     { $$ = MakeRawParameter($1, $3); }
    ;

%%
