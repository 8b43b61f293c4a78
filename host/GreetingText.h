#pragma once
// The text work of the welcome message: fields taken from greeting.htm, the address forms of its
// header, the test that tells an HTML greeting from a plain one, image sources and base64.
// Everything works on bytes; nothing here touches a file or the registry.

#include "charstring/AsciiText.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::greeting {

// Longest field text taken from greeting.htm (From, Subject).
inline constexpr std::size_t kMaxFieldText = 255;

using qv::text::FindNoCase;

// The text after label ("From:", "Subject:"; found ignoring case) in greeting.htm, at most
// kMaxFieldText characters, trailing blanks trimmed; "" when the label is absent.
// HTML (html true): blanks, tabs, line breaks and whole tags after the label are skipped, the
// text ends at the next "<"; CR is dropped and LF turned into a blank unless it follows a blank.
// Plain text: blanks and tabs after the label are skipped, the text ends with its line.
std::string ExtractField(std::string_view content, std::string_view label, bool html);

// A From text as a header address: "&lt;", "&gt;" and "&amp;" decoded; "Name <a@b>" becomes
// "\"Name\" <a@b>" (quotes added when missing), a bare address is put in angle brackets.
std::string FormatAddress(std::string_view text);

// "\"User\" <email>"; quotes and backslashes in the name are escaped, line breaks become blanks.
std::string FormatRecipient(std::string_view user, std::string_view email);

// True when the first line that is not empty and does not begin with another tag begins with the
// html tag ("<html>" or "<html " ..., any case). Lines end with LF or CR LF.
bool IsHtmlContent(std::string_view content);

// The Src attribute of the img tag that starts at tagStart (ignoring case; it must lie inside the
// tag): a quoted value up to the next double quote, an unquoted one up to a blank or ">"; CR
// characters dropped. False when the tag has none.
bool ImageSource(std::string_view content, std::size_t tagStart, std::string* source);

// The local file an image source names: a "file" URL's path (percent-decoded; an empty host or
// "localhost" only), or the source itself. A relative path is taken from folder. False for any
// other URL ("http://...").
bool ImagePath(const std::string& source, const std::string& folder, std::string* path);

using qv::text::Base64Lines;

// "<", ">" and "&" as HTML entities, so a text shows as written inside an HTML page.
std::string HtmlEscape(std::string_view text);

} // namespace qv::greeting
