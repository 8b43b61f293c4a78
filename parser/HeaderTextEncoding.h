#pragma once
// The one encoding of stored header texts: UTF-8.
//
// Every text the parser takes from a header for the store (subject, display and group names,
// addresses, Content-Description, parameter values such as a part's name) is UTF-8, whatever
// the message used: RFC 2047 encoded words and RFC 2231 parameter values are converted from
// their charset, raw bytes as HeaderBytesToUtf8 says. The Rule Engine, the printed header
// block, the HTML page header and the console all read these texts as UTF-8. A byte that its
// charset does not define becomes U+FFFD, so nothing is lost unseen.
//
// Part bodies are not touched here: they keep the conversions of their charset table.

#include <optional>
#include <string>
#include <string_view>

class CharString;

// The text of bytes written in a MIME charset, as UTF-8; nullopt when the system has no
// converter for the charset (iconv does not know it). An RFC 2231 language suffix
// ("UTF-8*en") is ignored. ISO-8859-1 is read as its superset windows-1252, as mailers use it;
// US-ASCII text with 8-bit bytes is read as HeaderBytesToUtf8 reads raw bytes; the ISO-2022-JP
// family (ISO-2022-JP and its -1, -2 and -3) as the parser reads it (TextConversion.h), with
// the half-width katakana that mailers put in it.
[[nodiscard]] std::optional<std::string> CharsetTextToUtf8(std::string_view charset, std::string_view bytes);

// Bytes that stand in a header as they are (no charset named): ISO-2022-JP when they hold an
// ESC byte; else UTF-8 wherever they are well-formed UTF-8 (which includes plain ASCII),
// sequence by sequence, and windows-1252 for the bytes that are not. Text that is already UTF-8
// therefore comes back unchanged, and one broken sequence costs only its own bytes.
[[nodiscard]] std::string HeaderBytesToUtf8(std::string_view bytes);

// A header text of the model made UTF-8 in place (HeaderBytesToUtf8); null stays null.
void MakeStoredHeaderText(CharString* text);
