#pragma once
// Finding where a body part ends (RFC 2046): a delimiter line is "--" and the boundary at the
// start of a line, optionally followed by "--" (the close delimiter), then optional spaces and
// tabs (transport padding) and CR LF. The CR LF before a delimiter belongs to the delimiter, so a
// part keeps its exact bytes. A line that only begins like a delimiter is part of the text.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

// How the text of a part ended.
enum class PartEnd {
    Delimiter,      // a delimiter line: another part follows
    CloseDelimiter, // the close delimiter: the multipart ends
    EndOfInput,     // no delimiter before the end of the input
};

// Where a part ends and how deeply it is nested.
struct PartBounds {
    // The enclosing multipart's boundary parameter, without "--"; empty: the part runs to the end
    // of the input (a message's own body).
    std::string boundary;
    // 0 for a message's own body; one more for each multipart or embedded message around it.
    int depth = 0;
};

// Receives the bytes of a part, in pieces.
using PartSink = std::function<void(std::string_view)>;

// Reads the text of a part from in up to and including the next delimiter line of boundary (the
// end of the input when boundary is empty), handing the text to sink (when it is set).
PartEnd ReadPart(std::istream& in, const std::string& boundary, const PartSink& sink);
