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
// line. The header ends at its empty line, at the end of the input, or at the first line that is
// neither a field (a name and a colon, RFC 5322 3.6.8, with obsolete blanks before the colon)
// nor the continuation of one: there the body begins, in a header that lacks the empty line
// before it. The bytes of that line that were read to tell it apart (the line's first word, at
// most) go to *bodyStart, and the stream stands on the rest of the line. A "From " line as mbox
// files begin a message with counts as a field.
std::string ReadHeaderBlock(std::istream& in, std::string* bodyStart);
