/* The grammar of message and part headers. Every field fills the CHeader or the CContentInfo of
   the parse context; a field that does not fit its form is skipped up to its end and the header
   is read on. */

%define api.pure full
/* Reductions by default only where a state has nothing else to do: a syntax error is then seen
   at the token that causes it, so the error rules of the address lists recover right there. */
%define lr.default-reduction consistent
/* One conflict, on the error token after a complete "local-part @ domain": an error there is
   taken by that address (shift), which keeps it, and not by the list after reducing it. */
%expect 1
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
struct EncodedWordText;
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
}

%token END_OF_FIELD COLON AT SEMICOLON SLASH EQUALS COMMA PERIOD LESS GREATER
%token EW_START EW_END QUOTE DAY OVERLONG
%token <text> ATOM VALUE TEXT DOMAIN_LITERAL CHUNK BLANKS UNKNOWN_FIELD
%token <number> NUMBER MONTH ZONE
%token F_DATE F_SENDER F_REPLY_TO F_FROM F_TO F_CC F_BCC F_KEYWORDS F_SUBJECT
%token F_CONTENT_TYPE F_CONTENT_DESCRIPTION F_CONTENT_TRANSFER_ENCODING F_CONTENT_MD5 F_CONTENT_ID
%token F_MESSAGE_CONTENT_BASE F_PART_CONTENT_BASE F_CONTENT_DISPOSITION F_X_MAILER
%token F_X_CONTENT_VECTOR F_X_CONTENT_PROVIDER F_X_CONTENT_UNSUBSCRIBE F_CONTENT_LOCATION

%type <text> word quoted_string local_part domain sub_domain addr_spec route
%type <text> phrase_text one_value
%type <number> seconds zone
%type <list> address_list mailbox_list members keywords keyword_list bcc_list
%type <address> address mailbox group
%type <encoded> encoded_word
%type <rawParameters> parameters parameter_list
%type <rawParameter> parameter
%type <builder> phrase pieces quoted_pieces

%destructor { delete $$; } <text>
%destructor { DeleteTextList($$); } keywords keyword_list
%destructor { CHeader::DeleteList($$); } address_list mailbox_list members bcc_list
%destructor { delete $$; } <address> <builder> <encoded> <rawParameter> <rawParameters>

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
    | F_CONTENT_DISPOSITION COLON ATOM parameters END_OF_FIELD { SetContentDisposition(context, $3, $4); }
    | F_CONTENT_TYPE COLON ATOM SLASH ATOM parameters END_OF_FIELD { SetContentType(context, $3, $5, $6); }
    | UNKNOWN_FIELD COLON END_OF_FIELD                  { delete $1; }
    | UNKNOWN_FIELD COLON TEXT END_OF_FIELD             { delete $1; delete $3; }
    | error END_OF_FIELD                                { yyerrok; }
    ;

date_field
    : F_DATE COLON day NUMBER MONTH NUMBER NUMBER COLON NUMBER seconds zone END_OF_FIELD
        { SetDate(context, $4, $5, $6, $7, $9, $10, $11); }
    ;

day
    : %empty
    | DAY COMMA
    ;

seconds
    : %empty        { $$ = 0; }
    | COLON NUMBER  { $$ = $2; }
    ;

zone
    : %empty        { $$ = 0; }
    | ZONE          { $$ = $1; }
    ;

/* Addresses (RFC 822 with the route of RFC 822's route-addr; a route's further domains may be
   written with or without their at-sign). A piece of a list that does not parse costs no more
   than itself: a mailbox that goes wrong before its angle brackets keeps the address in them
   (without a display name), one that goes wrong otherwise is left out, and text after a complete
   address is dropped up to the next comma; the list goes on after it. */

address_list
    : address                       { $$ = AppendAddress(nullptr, $1); }
    | address_list COMMA address    { $$ = AppendAddress($1, $3); }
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
    : phrase_text COLON members SEMICOLON { $$ = MakeGroup($1, $3); }
    ;

members
    : %empty                        { $$ = nullptr; }
    | mailbox_list                  { $$ = $1; }
    ;

mailbox_list
    : mailbox                       { $$ = AppendAddress(nullptr, $1); }
    | mailbox_list COMMA mailbox    { $$ = AppendAddress($1, $3); }
    | mailbox_list error            { $$ = $1; }
    ;

mailbox
    : addr_spec                             { $$ = MakeMailbox(nullptr, $1); }
    | LESS addr_spec GREATER                { $$ = MakeMailbox(nullptr, $2); }
    | phrase_text LESS addr_spec GREATER    { $$ = MakeMailbox($1, $3); }
    | error LESS addr_spec GREATER          { $$ = MakeMailbox(nullptr, $3); yyerrok; }
    | error                                 { $$ = nullptr; yyerrok; }
    ;

/* A source route only names the relays on the way: the address is what follows its colon. */
addr_spec
    : local_part                            { $$ = $1; }
    | local_part AT domain                  { $$ = JoinTexts($1, "@", $3); }
    | local_part AT domain error            { $$ = JoinTexts($1, "@", $3); }
    | route COLON local_part                { delete $1; $$ = $3; }
    | route COLON local_part AT domain      { delete $1; $$ = JoinTexts($3, "@", $5); }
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
    | domain PERIOD sub_domain      { $$ = JoinTexts($1, ".", $3); }
    ;

sub_domain
    : ATOM                          { $$ = $1; }
    | DOMAIN_LITERAL                { $$ = DomainLiteralText($1); }
    ;

phrase_text
    : phrase                        { $$ = $1->Take(); delete $1; }
    ;

phrase
    : word                          { $$ = new HeaderTextBuilder; $$->AddPhraseWord($1); }
    | encoded_word                  { $$ = new HeaderTextBuilder; $$->AddPhraseEncodedWord($1); }
    | phrase word                   { $$ = $1; $$->AddPhraseWord($2); }
    | phrase encoded_word           { $$ = $1; $$->AddPhraseEncodedWord($2); }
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

encoded_word
    : EW_START CHUNK CHUNK CHUNK EW_END { $$ = DecodeWord($2, $3, $4); }
    ;

/* Keywords, Subject and Content-Description, one-value fields, parameters. */

keywords
    : %empty                        { $$ = nullptr; }
    | keyword_list                  { $$ = $1; }
    ;

keyword_list
    : phrase_text                   { $$ = AppendText(nullptr, $1); }
    | keyword_list COMMA phrase_text { $$ = AppendText($1, $3); }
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

parameters
    : %empty                        { $$ = nullptr; }
    | SEMICOLON                     { $$ = nullptr; }
    | parameter_list                { $$ = $1; }
    | SEMICOLON parameter_list      { $$ = $2; }
    | parameter_list SEMICOLON      { $$ = $1; }
    | SEMICOLON parameter_list SEMICOLON { $$ = $2; }
    ;

parameter_list
    : parameter                             { $$ = AppendParameter(nullptr, $1); }
    | parameter_list SEMICOLON parameter    { $$ = AppendParameter($1, $3); }
    ;

parameter
    : ATOM EQUALS ATOM              { $$ = MakeRawParameter($1, $3); }
    | ATOM EQUALS quoted_string     { $$ = MakeRawParameter($1, $3); }
    ;

%%
