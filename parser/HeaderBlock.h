#pragma once
// Reading a header off a stream: the lines up to the empty line that ends it, so that the
// scanner works on the header alone and the stream stands exactly on the first byte of the body.

#include <cstddef>
#include <iosfwd>
#include <string>

// A header is no place for more than this: a message's header, however many relays it passed,
// stays far below it. Fields that would pass it are dropped (the header is still read to its end).
inline constexpr std::size_t kMaxHeaderBytes = 1024 * 1024;

// The header lines (each with its CR LF) followed by the empty line's CR LF; at the end of the
// input, what was there (without an empty line). Only CR LF ends a line.
std::string ReadHeaderBlock(std::istream& in);
