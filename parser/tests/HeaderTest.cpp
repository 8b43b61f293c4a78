// The header reader: each field form of the scanner and the grammar, dropped fields, and where
// the stream stands afterwards. Every row runs twice: the stream whole and one byte at a time.

#include "parser/CContentInfo.h"
#include "parser/CHeader.h"
#include "parser/ParseMessage.h"
#include "parser/tests/ParserTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using parser_test::DescribeHeader;
using parser_test::DescribeInfo;
using parser_test::Feed;
using parser_test::TestStream;

namespace {

struct HeaderRow {
    const char* label;
    std::string fields;     // header lines, each ended by CR LF (the empty line is added)
    std::string header;     // DescribeHeader of the result
    std::string info = kPlainInfo; // DescribeInfo of the result
    static inline const std::string kPlainInfo = "type: text/plain (20/21)\n";
};

const std::string kLong(17 * 1024, 'a');     // one token over the scanner's 16 KB
const std::string kLongest(16 * 1024, 'a');  // the longest token kept

const HeaderRow kRows[] = {
    // Addresses.
    {"quoted display name", "From: \"John Q. Smith\" <john@example.com>\r\n",
     "from: [John Q. Smith <john@example.com>]\n"},
    {"plain and bracketed addresses", "To: a@b.example, <c@d.example>\r\n",
     "to: [<null> <a@b.example>] [<null> <c@d.example>]\n"},
    {"group with no members", "Cc: Two Words:;\r\n", "cc: [group Two Words]\n"},
    {"group with members", "To: Friends: a@b, C <c@d>;, e@f\r\n",
     "to: [group Friends [<null> <a@b>] [C <c@d>]] [<null> <e@f>]\n"},
    {"route with bare further domains keeps the address", "Sender: <@a,b:joe@c>\r\n", "sender: [<null> <joe@c>]\n"},
    {"route as RFC 822 writes it keeps the address", "Sender: Joe <@a.example,@b.example:joe@c.example>\r\n",
     "sender: [Joe <joe@c.example>]\n"},
    {"folded field", "To: a@b,\r\n c@d\r\n", "to: [<null> <a@b>] [<null> <c@d>]\n"},
    {"comments are skipped", "From: joe@x (Joe (the) Sender)\r\n", "from: [<null> <joe@x>]\n"},
    {"domain literal loses its backslashes", "To: joe@[1.2.3\\.4]\r\n", "to: [<null> <joe@[1.2.3.4]>]\n"},
    {"adjacent encoded words in a phrase join without a space",
     "From: =?iso-8859-1?q?J=F6rg?= =?iso-8859-1?q?_M=FCller?= Jr <jm@x>\r\n",
     "from: [J\xC3\xB6rg M\xC3\xBCller Jr <jm@x>]\n"},
    {"empty quoted display name is an empty name", "Cc: \"\" <a@b>, \"B\" <b@c>\r\n", "cc: [ <a@b>] [B <b@c>]\n"},
    {"a display name that does not parse costs only itself",
     "To: John [Q] Public <jqp@x>, <a@b>, ann@c (Ann)\r\n", "to: [<null> <jqp@x>] [<null> <a@b>] [<null> <ann@c>]\n"},
    // RFC 5322 4.1: an obsolete phrase may hold periods; a period keeps the spacing it had.
    {"display names with periods", "From: Joe Q. Public <john.q.public@example.com>, Sandy M. <s@x>, A.B <ab@x>\r\n",
     "from: [Joe Q. Public <john.q.public@example.com>] [Sandy M. <s@x>] [A.B <ab@x>]\n"},
    {"group name with a period", "To: Mr. Smith's list: a@b;\r\n", "to: [group Mr. Smith's list [<null> <a@b>]]\n"},
    {"a dotted local part is still an address", "To: john.q.public@example.com, a. b@c\r\n",
     "to: [<null> <john.q.public@example.com>] [<null> <a.b@c>]\n"},
    // Mobile carriers issued local parts with ".." or a period at either end (RFC 5322 4.4's
    // obsolete local part reads them): the address is kept as written.
    {"local parts with periods out of place",
     "From: Taro Yamada <taro..yamada@example.jp>\r\nTo: s..palmer@example.com, hana.@example.jp, <.lead@example.jp>\r\n",
     "from: [Taro Yamada <taro..yamada@example.jp>]\n"
     "to: [<null> <s..palmer@example.com>] [<null> <hana.@example.jp>] [<null> <.lead@example.jp>]\n"},
    {"words that are no address are dropped", "To: John Smith, x@y, =?utf-8?q?a?=@b\r\n", "to: [<null> <x@y>]\n"},
    // The words before a bare address are its display name.
    {"words before a bare address",
     "From: Ann Smith ann.smith@example.com\r\nTo: \"Ann\" a@example.com, a b@example.com, Joe Q. Public jqp@x\r\n",
     "from: [Ann Smith <ann.smith@example.com>]\n"
     "to: [Ann <a@example.com>] [a <b@example.com>] [Joe Q. Public <jqp@x>]\n"},
    // A period followed by a blank ends a display name's word; without a name before it, it is
    // still the obsolete local part above ("a. b@c").
    {"a name with an initial before a bare address", "From: Ann B. ann@example.com\r\nTo: Joe Q. j.q@x, a. b@c\r\n",
     "from: [Ann B. <ann@example.com>]\nto: [Joe Q. <j.q@x>] [<null> <a.b@c>]\n"},
    // A local part that needs its quotes keeps them; one that does not is written without.
    {"a quoted local part with a blank",
     "To: \"Ann a\"@example.com, Ann \"a b\"@example.com, <\"c\\\\d\"@example.com>, \"plain\".x@example.com\r\n",
     "to: [<null> <\"Ann a\"@example.com>] [Ann <\"a b\"@example.com>] [<null> <\"c\\\\d\"@example.com>] "
     "[<null> <plain.x@example.com>]\n"},
    // Read what can be read: an angle address that is not closed, a domain with "..".
    {"an angle address that is not closed",
     "To: Ann Smith <ann.smith@example.com, z@example.com\r\nCc: <c@example.com\r\n",
     "to: [Ann Smith <ann.smith@example.com>] [<null> <z@example.com>]\ncc: [<null> <c@example.com>]\n"},
    {"a domain with two periods in a row", "To: a@example..com, B <b@example..com>\r\n",
     "to: [<null> <a@example..com>] [B <b@example..com>]\n"},
    // RFC 5322 3.2.4: only the line break of a fold is invisible in a quoted string.
    {"runs of white space in a quoted string stay", "From: \"Joe  Smith\" <j@x>, \"A\r\n \tB\" <ab@x>\r\n",
     "from: [Joe  Smith <j@x>] [A \tB <ab@x>]\n"},
    {"an address that does not parse costs only itself", "Cc: a@b, \"X\" <x y>, c@d\r\n",
     "cc: [<null> <a@b>] [<null> <c@d>]\n"},
    {"text after an address is dropped up to the next comma", "To: a@b junk, c@d\r\n",
     "to: [<null> <a@b>] [<null> <c@d>]\n"},
    {"a member of a group that does not parse costs only itself", "To: G: a@b, x y z, c@d;\r\n",
     "to: [group G [<null> <a@b>] [<null> <c@d>]]\n"},
    {"empty group", "To: Undisclosed recipients:;\r\n", "to: [group Undisclosed recipients]\n"},
    // Bounces come from a name with an empty address; an empty address alone has nothing to keep.
    {"a display name with an empty address", "From: MAILER DAEMON <>\r\nTo: <>, \"Postmaster\" <>, a@b\r\n",
     "from: [MAILER DAEMON <>]\nto: [Postmaster <>] [<null> <a@b>]\n"},
    {"8-bit display names become UTF-8", "From: J\xC3\xBCrgen <j@x>, \"M\xFCller\" <m@x>\r\n",
     "from: [J\xC3\xBCrgen <j@x>] [M\xC3\xBCller <m@x>]\n"},
    {"keywords", "Keywords: first one, second\r\n", "keywords: [first one] [second]\n"},
    // A field given twice: each replaces what the one before set.
    {"repeated fields, the last one counts",
     "To: a@b\r\nContent-Type: text/html\r\nCc: c@d\r\nTo: e@f\r\nCc: g@h\r\nContent-Type: image/gif\r\n",
     "to: [<null> <e@f>]\ncc: [<null> <g@h>]\n", "type: image/gif (6/7)\n"},

    // Subject: encoded words, folds.
    {"encoded word in a subject", "Subject: Hello =?ISO-8859-1?Q?w=F6rld?= again\r\n",
     "subject: Hello w\xC3\xB6rld again\n"},
    {"folded subject keeps its white space", "Subject: Hello\r\n  world\r\n", "subject: Hello  world\n"},
    {"encoded words on consecutive lines join", "Subject: =?iso-8859-1?q?ab?=\r\n =?iso-8859-1?B?Y2Q=?=\r\n",
     "subject: abcd\n"},
    {"UTF-8 and windows-1252 encoded words", "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?= =?windows-1252?Q?=80_caf=E9?=\r\n",
     "subject: Gr\xC3\xBC\xC3\x9F" "e\xE2\x82\xAC caf\xC3\xA9\n"},
    {"a character split over two encoded words comes out whole", "Subject: =?UTF-8?B?w6k=?= =?UTF-8?Q?=C3?= =?utf-8?Q?=A9!?=\r\n",
     "subject: \xC3\xA9\xC3\xA9!\n"},
    {"a byte its charset lacks shows as U+FFFD", "Subject: =?UTF-8?Q?a=FFb?=\r\n", "subject: a\xEF\xBF\xBD" "b\n"},
    {"an escape byte in an encoded word is no ISO-2022-JP", "Subject: =?UTF-8?Q?=1B$B0!=1B(B?=\r\n",
     "subject: \xEF\xBF\xBD$B0!\xEF\xBF\xBD(B\n"},
    // Labels real mailers write that iconv does not know (Outlook's for Korean), from ICU's table.
    {"Korean in ks_c_5601-1987", "From: =?ks_c_5601-1987?B?sejDtrz2?= <kim@example.kr>\r\n"
     "Subject: =?ks_c_5601?B?u+fB+CCMYw==?= =?windows-949?B?u+fB+C5KUEc=?=\r\n",
     "from: [김철수 <kim@example.kr>]\nsubject: 사진 똠사진.JPG\n"},
    {"encoded word of an unknown charset stays whole", "Subject: a =?x-unknown?Q?caf=E9?= =?x-unknown?Q?b?=\r\n",
     "subject: a =?x-unknown?Q?caf=E9?= =?x-unknown?Q?b?=\n"},
    {"8-bit Latin-1 subject becomes UTF-8", "Subject: r\xE9union\r\n", "subject: r\xC3\xA9union\n"},
    {"a broken UTF-8 sequence costs only its own bytes", "Subject: \xD0\x9A\xD0\xB0\xD1\x80\xD1 caf\xE9 caf\xC3\xA9\r\n",
     "subject: \xD0\x9A\xD0\xB0\xD1\x80\xC3\x91 caf\xC3\xA9 caf\xC3\xA9\n"},
    {"8-bit UTF-8 subject stays", "Subject: \xC3\xA9t\xC3\xA9 =?UTF-8?Q?=C3=A0?=\r\n", "subject: \xC3\xA9t\xC3\xA9 \xC3\xA0\n"},
    {"ISO-2022-JP subject", "Subject: \x1b$B0!\x1b(B\r\n", "subject: \xE4\xBA\x9C\n"},
    {"ISO-2022-JP encoded word", "Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?=\r\n", "subject: \xE4\xBA\x9C\n"},
    {"ISO-2022-JP with half-width katakana", "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhJNhsoQg==?=\r\n",
     "subject: テストｶ\n"},
    {"ISO-2022-JP-2 with Korean", "Subject: =?ISO-2022-JP-2?B?GyQoQ0dRGyhC?=\r\n", "subject: 한\n"},
    {"empty subject", "Subject:\r\n", "subject: \n"},
    // An encoded word of no text (mailers write one for a name-less user, and after a file name
    // they split) is empty text in any charset, and so is the white space before it.
    {"empty encoded words", "From: =?utf-8?q?\?= <a@b>, Ann =?UTF-8?B?\?= <ann@b>\r\nSubject: a =?utf-8?Q?\?= b =?x-unknown?q?\?=\r\n",
     "from: [ <a@b>] [Ann <ann@b>]\nsubject: a b\n"},
    {"an empty encoded word after a file name",
     "Content-Disposition: attachment; filename=\"report.txt =?UTF-8?Q?\?=\"\r\n", "",
     "type: text/plain (20/21)\ndisposition: attachment\ndisposition params: filename=report.txt\n"},

    // Dates, converted with their zone.
    {"date with numeric zone", "Date: Tue, 1 Jul 2003 10:52:37 +0200\r\n", "date: 1057049557\n"},
    {"date with two-digit year and named zone", "Date: 1 Jul 03 10:52 EST\r\n", "date: 1057074720\n"},
    {"date with a comment after the zone", "Date: Tue, 1 Jul 2003 08:52:37 GMT (UTC)\r\n", "date: 1057049557\n"},
    {"two-digit years 50 to 99 are of the last century", "Date: Sun, 1 Jul 79 10:52:37 +0000\r\n", "date: 299674357\n"},
    {"two-digit years below 50 are of this one", "Date: Thu, 1 Jul 49 10:52:37 +0000\r\n", "date: 2508749557\n"},
    // RFC 5322's obsolete forms and common practice; 1719828000 is 1 Jul 2024 10:00:00 UTC.
    {"asctime date", "Date: Mon Jul  1 10:00:00 2024\r\n", "date: 1719828000\n"},
    {"asctime date with a zone before the year", "Date: Mon Jul  1 03:00:00 PDT 2024\r\n", "date: 1719828000\n"},
    {"asctime date with a zone after the year", "Date: Mon Jul  1 12:00:00 2024 +0200\r\n", "date: 1719828000\n"},
    {"day and month names in full", "Date: Monday, 1 July 2024 10:00:00 +0000\r\n", "date: 1719828000\n"},
    {"a day name without its comma", "Date: Mon 1 Jul 2024 10:00:00 GMT\r\n", "date: 1719828000\n"},
    {"a zone with a colon", "Date: Mon, 1 Jul 2024 15:30:00 +05:30\r\n", "date: 1719828000\n"},
    {"a date of RFC 850", "Date: Monday, 01-Jul-24 10:00:00 GMT\r\n", "date: 1719828000\n"},
    {"the first of two zones counts", "Date: Mon, 1 Jul 2024 12:00:00 +0200 +0000\r\n", "date: 1719828000\n"},
    {"a zone the parser does not know reads as -0000", "Date: Mon, 1 Jul 2024 10:00:00 MET DST\r\n",
     "date: 1719828000\n"},
    {"JST reads as -0000 too", "Date: Mon, 1 Jul 2024 10:00:00 JST\r\n", "date: 1719828000\n"},
    {"a zone name with an offset after it reads the name's", "Date: Mon, 1 Jul 2024 10:00:00 GMT+02:00\r\n",
     "date: 1719828000\n"},
    // A time of twelve hours: 12 AM is midnight, 12 PM noon; "a.m." and "p.m." are no zone letters.
    {"a time of twelve hours", "Date: Mon, 1 Jul 2024 10:00:00 PM +0000\r\n", "date: 1719871200\n"},
    {"p.m. with a zone after it", "Date: Tue, 1 Jul 2003 10:52:37 p.m. +0200\r\n", "date: 1057092757\n"},
    {"a.m. with a zone after it", "Date: Tue, 1 Jul 2003 10:52:37 a.m. +0200\r\n", "date: 1057049557\n"},
    {"PM without a zone", "Date: Mon, 1 Jul 2024 10:00:00 PM\r\n", "date: 1719871200\n"},
    {"12 AM is midnight", "Date: Mon, 1 Jul 2024 12:30 am GMT\r\n", "date: 1719793800\n"},
    {"12 PM is noon", "Date: 1 Jul 2024 12:15:00 P.M. UT\r\n", "date: 1719836100\n"},
    {"asctime date with PM", "Date: Mon Jul  1 10:00:00 PM 2024\r\n", "date: 1719871200\n"},
    {"unclosed comment ends with its field", "Date: 1 Jul 2003 08:52:37 (open\r\nSubject: s\r\n",
     "subject: s\ndate: 1057049557\n"},

    // Dropped fields; the fields after them are read.
    {"field without a colon", "From joe@x\r\nSubject: ok\r\n", "subject: ok\n"},
    {"a first line of white space is a fold", " \t \r\nFrom: a@b\r\nSubject: s\r\n", "from: [<null> <a@b>]\nsubject: s\n"},
    {"unbalanced quote", "From: \"Joe <joe@x>\r\nSubject: ok\r\n", "subject: ok\n"},
    {"token over 16 KB in an unknown field", "X-Long: " + kLong + "\r\nSubject: after\r\n", "subject: after\n"},
    {"token over 16 KB in an address", "From: <" + kLong + "@x>\r\nSubject: after\r\n", "subject: after\n"},
    {"token of 16 KB is kept", "X-Mailer: " + kLongest + "\r\n", "x-mailer: " + kLongest + "\n"},

    // Unstructured and one-value fields.
    {"X-Mailer unfolded", "X-Mailer: Mozilla 4.7\r\n [en]\r\n", "x-mailer: Mozilla 4.7 [en]\n"},
    {"message Content-Base without spaces", "Content-Base: \"http://a.example/ b/\"\r\n",
     "content-base: http://a.example/b/\n"},
    {"extension fields", "x-QorlaContentVector: v 1\r\nx-qorlacontentprovider: \"p\"\r\n", "vector: v 1\n"},

    // Content-* fields.
    {"multipart with quoted boundary and charset",
     "Content-Type: multipart/mixed; boundary=\"a b=c\"; charset=us-ascii\r\n", "",
     "type: multipart/mixed (14/16)\nparams: boundary=a b=c charset=us-ascii\n"},
    {"parameters with a trailing semicolon", "Content-Type: text/html;\r\n\tcharset=iso-8859-1;\r\n", "",
     "type: text/html (20/24)\nparams: charset=iso-8859-1\n"},
    {"unknown text subtype reads as plain", "Content-Type: text/x-foo\r\n", "", "type: text/x-foo (20/21)\n"},
    {"text in a charset iconv knows stays text", "Content-Type: text/plain; charset=windows-1252\r\n", "",
     "type: text/plain (20/21)\nparams: charset=windows-1252\n"},
    {"text in Outlook's Korean stays text",
     "Content-Type: text/plain; charset=\"ks_c_5601-1987\"; name=\"=?ks_c_5601-1987?B?u+fB+C5KUEc=?=\"\r\n", "",
     "type: text/plain (20/21)\nparams: charset=ks_c_5601-1987 name=사진.JPG\n"},
    {"text in a charset nothing knows makes octet-stream", "Content-Type: text/plain; charset=x-no-such-charset\r\n", "",
     "type: text/plain (0/1)\nparams: charset=x-no-such-charset\n"},
    {"a charset on other types is ignored",
     "Content-Type: multipart/alternative; boundary=a; charset=x-no-such-charset\r\n", "",
     "type: multipart/alternative (14/19)\nparams: boundary=a charset=x-no-such-charset\n"},
    {"unknown image subtype makes octet-stream", "Content-Type: image/x-bar\r\n", "",
     "type: image/x-bar (0/1)\n"},
    // RFC 2049 2: a type this system does not know is data (its texts stay as written).
    {"unknown type makes octet-stream", "Content-Type: x-world/vrml\r\n", "", "type: x-world/vrml (0/1)\n"},
    {"a subtype's name as the type makes octet-stream", "Content-Type: plain/text\r\n", "",
     "type: plain/text (0/1)\n"},
    // RFC 2045 5.2: a field that names no media type (no subtype) reads as text/plain.
    {"a type without a subtype reads as text/plain", "Content-Type: html; charset=utf-8\r\n", "",
     "type: html/ (20/21)\nparams: charset=utf-8\n"},
    {"a type in angle brackets reads as text/plain", "Content-Type: <html>\r\n", "", "type: html/ (20/21)\n"},
    // Broken Content-Type and Content-Disposition fields keep their type and the parameters
    // before the error.
    {"empty parameters", "Content-Type: application/pdf;; name=\"a.pdf\";\r\n", "",
     "type: application/pdf (0/1)\nparams: name=a.pdf\n"},
    {"blanks in a value", "Content-Type: text/plain; charset=us-ascii; name=a b.txt; x=y\r\n", "",
     "type: text/plain (20/21)\nparams: charset=us-ascii\n"},
    // Specials that RFC 2045 wants quoted, unquoted in a value, are the value's.
    {"an unquoted equals sign in a value", "Content-Disposition: attachment; size=3; filename=a=b.txt\r\n", "",
     "type: text/plain (20/21)\ndisposition: attachment\ndisposition params: size=3 filename=a=b.txt\n"},
    {"an unquoted boundary with specials", "Content-Type: multipart/mixed; boundary=a/b+c=d?e:f,g@h[i]<j>; x=1\r\n", "",
     "type: multipart/mixed (14/16)\nparams: boundary=a/b+c=d?e:f,g@h[i]<j> UnknownAttribute=1\n"},
    {"a comment ends an unquoted value", "Content-Type: text/plain; charset=us-ascii (Plain text)\r\n", "",
     "type: text/plain (20/21)\nparams: charset=us-ascii\n"},
    {"a type without its subtype", "Content-Type: image; name=x.gif\r\n", "", "type: image/ (20/21)\nparams: name=x.gif\n"},
    {"a word that is no parameter", "Content-Type: text/html junk\r\n", "", "type: text/html (20/24)\n"},
    {"a quoted string with a run of spaces",
     "Content-Disposition: attachment; filename=\"my  file.txt\"\r\n", "",
     "type: text/plain (20/21)\ndisposition: attachment\ndisposition params: filename=my  file.txt\n"},
    {"transfer encoding, id, description, disposition",
     "Content-Transfer-Encoding: BASE64\r\nContent-ID: <part1.abc@example.com>\r\n"
     "Content-Description: A =?iso-8859-1?q?b=E4r?=\r\nContent-Disposition: attachment; filename=\"a b.txt\"\r\n",
     "",
     "type: text/plain (20/21)\ndisposition: attachment\ndisposition params: filename=a b.txt\n"
     "encoding: base64\ndescription: A b\xC3\xA4r\nid: part1.abc@example.com\n"},
    {"RFC 2231 name with charset and language",
     "Content-Disposition: attachment; filename*=UTF-8'en'r%C3%A9sum%C3%A9.pdf\r\n", "",
     "type: text/plain (20/21)\ndisposition: attachment\ndisposition params: filename=r\xC3\xA9sum\xC3\xA9.pdf\n"},
    {"RFC 2231 continuations join in number order, the extended form winning",
     "Content-Type: application/pdf; name=\"plain.pdf\";\r\n name*1*=%E9.pdf; name*0*=iso-8859-1''r%E9sum; x=1\r\n", "",
     "type: application/pdf (0/1)\nparams: name=r\xC3\xA9sum\xC3\xA9.pdf UnknownAttribute=1\n"},
    {"RFC 2231 sections without escapes", "Content-Type: text/plain; name*0=\"long \"; name*1=name.txt\r\n", "",
     "type: text/plain (20/21)\nparams: name=long name.txt\n"},
    {"encoded word in a quoted file name", "Content-Type: text/plain; name=\"=?UTF-8?B?w6k=?= =?UTF-8?B?w6k=?=.txt\"\r\n", "",
     "type: text/plain (20/21)\nparams: name=\xC3\xA9\xC3\xA9.txt\n"},
    {"folded Content-Location keeps its first line",
     "Content-Location: http://a.example/x\r\n y\r\nSubject: s\r\n", "subject: s\n",
     "type: text/plain (20/21)\nlocation: http://a.example/x\n"},
    {"the names of uuencode", "Content-Transfer-Encoding: X-UUE\r\n", "",
     "type: text/plain (20/21)\nencoding: x-uuencode\n"},
    {"Content-MD5 is not kept", "Content-MD5: Q2hlY2sgSW50ZWdyaXR5IQ==\r\n", ""},
};

TEST(HeaderReader, EveryFieldFormWholeAndByteByByte)
{
    for (const HeaderRow& row : kRows) {
        for (Feed feed : parser_test::kFeeds) {
            SCOPED_TRACE(std::string(row.label) + ", " + parser_test::FeedName(feed));
            TestStream in(row.fields + "\r\nBody\r\n", feed);
            CHeader header;
            std::unique_ptr<CContentInfo> info(header.Parse(in, eMimeText, eMimePlain));
            EXPECT_EQ(DescribeHeader(header), row.header);
            EXPECT_EQ(DescribeInfo(*info), row.info);
            std::string rest(std::istreambuf_iterator<char>(in), {});
            EXPECT_EQ(rest, "Body\r\n"); // the stream stands on the body's first byte
        }
    }
}

TEST(HeaderReader, PartHeaderKeepsContentBaseInTheContentInformation)
{
    TestStream in("Content-Base: \"file:/// x\"\r\n\r\n", Feed::Whole);
    CHeader header;
    std::unique_ptr<CContentInfo> info(header.Parse(in, eMimeMessage, eMimeRfc822, HeaderKind::Part));
    EXPECT_EQ(DescribeHeader(header), "");
    EXPECT_EQ(DescribeInfo(*info), "type: message/rfc822 (9/10)\nbase: file:///x\n");
}

TEST(HeaderReader, HeaderWithoutEmptyLineEndsAtTheEndOfInput)
{
    for (Feed feed : parser_test::kFeeds) {
        TestStream in("Subject: last field\r\nTo: a@b", feed);
        CHeader header;
        std::unique_ptr<CContentInfo> info(header.Parse(in, eMimeText, eMimePlain));
        EXPECT_EQ(DescribeHeader(header), "to: [<null> <a@b>]\nsubject: last field\n") << parser_test::FeedName(feed);
    }
}

TEST(HeaderReader, AHeaderWithoutItsEmptyLineEndsAtALineThatIsNoField)
{
    struct Row {
        const char* label;
        std::string text;
        std::string header;
        std::string body; // the body's first bytes as the reader hands them on, then the stream's rest
    };
    const Row rows[] = {
        {"body after the last field", "Subject: s\r\nTo: a@b\r\nThe body: text.\r\nmore\r\n",
         "to: [<null> <a@b>]\nsubject: s\n", "The body: text.\r\nmore\r\n"},
        {"a folded field is still a field", "Subject: s\r\n t\r\nbody\r\n", "subject: s t\n", "body\r\n"},
        {"blanks before the colon", "Subject : s\r\nbody\r\n", "subject: s\n", "body\r\n"},
        {"a first line that is no field begins the body", "Garbage line\r\nSubject: ok\r\n\r\nBody\r\n", "",
         "Garbage line\r\nSubject: ok\r\n\r\nBody\r\n"},
        {"an mbox From line is a field (which does not parse)", "From joe@x Tue Jul  1 10:52:37 2003\r\nSubject: ok\r\n\r\nBody",
         "subject: ok\n", "Body"},
        {"a line that begins with a bare CR", "Subject: s\r\n\rx\r\n", "subject: s\n", "\rx\r\n"},
        // A line that is no field among the fields is passed over when fields follow it to the
        // header's end, with its own continuation lines.
        {"lines that are no fields among the fields",
         "Subject: s\r\nX-Mailer Info: some script\r\n folded\r\nTo: a@b\r\n\rbare CR\r\nCc: c@d\r\n\r\nBody\r\n",
         "to: [<null> <a@b>]\ncc: [<null> <c@d>]\nsubject: s\n", "Body\r\n"},
        {"and before the end of the input", "Subject: s\r\nX Info: y\r\nTo: a@b", "to: [<null> <a@b>]\nsubject: s\n",
         ""},
        {"two lines in a row that are no fields begin the body",
         "Subject: s\r\nfirst line\r\nsecond line\r\nTo: a@b\r\n\r\nBody\r\n", "subject: s\n",
         "first line\r\nsecond line\r\nTo: a@b\r\n\r\nBody\r\n"},
        {"a line after which the header does not end in fields begins the body", "Subject: s\r\nDear all,\r\nTo: a@b\r\nsee you\r\n",
         "subject: s\n", "Dear all,\r\nTo: a@b\r\nsee you\r\n"},
    };
    for (const Row& row : rows) {
        for (Feed feed : parser_test::kFeeds) {
            SCOPED_TRACE(std::string(row.label) + ", " + parser_test::FeedName(feed));
            TestStream in(row.text, feed);
            CHeader header;
            std::string body;
            std::unique_ptr<CContentInfo> info(header.Parse(in, eMimeText, eMimePlain, HeaderKind::Message, &body));
            EXPECT_EQ(DescribeHeader(header), row.header);
            in.clear();
            EXPECT_EQ(body + std::string(std::istreambuf_iterator<char>(in), {}), row.body);
        }
    }
}

TEST(HeaderReader, FieldsPastTheHeaderLimitAreDroppedAndTheBodyStillFound)
{
    std::string fields;
    std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
    while (fields.size() < 1100 * 1024)
        fields += line;
    TestStream in("Subject: first\r\n" + fields + "To: late@x\r\n\r\nBody", Feed::Whole);
    CHeader header;
    std::unique_ptr<CContentInfo> info(header.Parse(in, eMimeText, eMimePlain));
    EXPECT_EQ(DescribeHeader(header), "subject: first\n");
    std::string rest(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(rest, "Body");
}

TEST(HeaderReader, TraceShowsRulesAndTheConditionStack)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetParserOptions(3), 1);
    TestStream in("Subject: s\r\n\r\n", Feed::Whole);
    CHeader header;
    std::unique_ptr<CContentInfo> info(header.Parse(in, eMimeText, eMimePlain));
    EXPECT_EQ(SetParserOptions(0), 0);
    std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("--accepting rule at line "), std::string::npos) << trace;
    EXPECT_NE(trace.find("yy_push_state: "), std::string::npos) << trace;
    EXPECT_NE(trace.find("yy_pop_state: "), std::string::npos) << trace;
}

} // namespace
