#pragma once
// Reading a header off a stream: the lines up to the empty line that ends it, so that the
// scanner works on the header alone and the stream stands exactly on the first byte of the body.

#include <cstddef>
#include <iosfwd>
#include <string>

// A header is no place for more than this: a message's header, however many relays it passed,
// stays far below it. Fields that would pass it are dropped (the header is still read to its end).
inline constexpr std::size_t kMaxHeaderBytes = 1024 * 1024;

// The header lines (each with its CR LF) followed by the empty line's CR LF. Only CR LF ends a
// line. The header ends at its empty line, at the end of the input, or at a line that is neither
// a field (a name and a colon, RFC 5322 3.6.8, with obsolete blanks before the colon) nor the
// continuation of one: there the body begins, in a header that lacks the empty line before it.
// Such a line after the header's first field is passed over instead (with its continuation
// lines) when fields follow it to the header's end, as a line "X-Mailer Info: ..." among the
// fields: a field follows it directly, and so it does every other such line; the header's end
// lies within kMaxHeaderBytes. The bytes read to tell where the body begins (the first word of
// the body's first line, or the lines up to the header's end that were looked at) go to
// *bodyStart, and the stream stands on the rest. A "From " line as mbox files begin a message
// with counts as a field.
std::string ReadHeaderBlock(std::istream& in, std::string* bodyStart);
