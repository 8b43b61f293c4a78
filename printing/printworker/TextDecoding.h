#pragma once
// Decoding stored text for printing: part files in their declared charset, and the texts of
// the stored header (subject, display names), into UTF-16.
//
// The parser stores text parts of the charsets ISO-2022-JP, US-ASCII and ISO-8859-1 through its
// ISO-2022-JP to Shift-JIS conversion, so such a file holds Shift-JIS where the mail held JIS
// escapes; the ISO-8859 sets and every other charset are stored as they came. A byte that does
// not belong to the charset is printed as U+FFFD.

#include <string>
#include <string_view>

namespace qv::printworker {

// The text of a stored part file whose Content-Type named charset (empty: none).
//   ISO-2022-JP               Shift-JIS (Windows code page 932)
//   US-ASCII                  UTF-8 when the bytes are valid UTF-8 (mail that mislabels it),
//                             else Shift-JIS (ASCII with the converted JIS text)
//   ISO-8859-1                Windows-1252 (its superset, which mailers often send under it)
//   none, or a charset the system does not know
//                             UTF-8 when valid, else each byte as the Latin-1 character
//   any other                 that charset
std::u16string DecodePartText(std::string_view bytes, std::string_view charset);

// A stored header text: the parser stores every header text in UTF-8 (parser/HeaderTextEncoding.h),
// so it is read as UTF-8 and never guessed; a byte that is not (a row of an older store) stands
// for its Latin-1 character.
std::u16string DecodeHeaderText(std::string_view bytes);

// UTF-16 to UTF-8 (for log lines and the page setup); unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; invalid bytes become their Latin-1 characters.
std::u16string FromUtf8(std::string_view text);

// True when bytes is valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

} // namespace qv::printworker
