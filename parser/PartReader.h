#pragma once
// Finding where a body part ends (RFC 2046): a delimiter line is "--" and the boundary at the
// start of a line, optionally followed by "--" (the close delimiter), then optional spaces and
// tabs (transport padding) and CR LF. The CR LF before a delimiter belongs to the delimiter, so a
// part keeps its exact bytes. A line that only begins like a delimiter is part of the text.
//
// Every part of a multipart is read as a stream of its own (PartStreamBuf) that ends at the
// part's delimiter line. A part inside it reads that stream to its end, so the delimiter of any
// enclosing multipart ends every part inside it, however deeply nested and whether or not the
// inner multipart was closed (RFC 2046 5.1.1: a boundary cannot occur inside the parts it
// encloses).
//
// The text is read in blocks straight out of the stream's buffer and handed on in pieces of at
// most kMaxPartPiece bytes, so neither the reader nor its receiver needs memory that grows with
// the part.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <string_view>

// How the text of a part ended.
enum class PartEnd {
    Delimiter,      // a delimiter line: another part follows
    CloseDelimiter, // the close delimiter: the multipart ends
    EndOfInput,     // no delimiter before the end of the input
};

class MemoryBudget;

// How deeply a body is nested and what it may keep.
struct PartBounds {
    // 0 for a message's own body; one more for each multipart or embedded message around it.
    int depth = 0;
    // What the message's parts may keep (see ParserLimits.h); null: only the limit of each part.
    MemoryBudget* budget = nullptr;
};

// Receives the bytes of a part, in pieces. A piece stays valid until the scanner that hands it
// on takes its next step (it lies in the source's buffer, which that step no longer reads, in the
// scanner, or in a literal).
using PartSink = std::function<void(std::string_view)>;

// The largest piece handed to a sink at once.
inline constexpr std::size_t kMaxPartPiece = 64 * 1024;

// Reads the text of one part, piece by piece, from a stream buffer.
class PartScanner {
public:
    // boundary: the multipart's boundary parameter, without "--"; empty: the part runs to the
    // end of the input. The source must outlive the scanner.
    PartScanner(std::streambuf* source, const std::string& boundary);

    // Reads on, handing at most about kMaxPartPiece bytes of text to sink (when it is set); false
    // once the part has ended (its delimiter line, when it has one, is then consumed).
    bool Step(const PartSink& sink);
    // How the part ended (once Step gave false).
    PartEnd End() const { return m_end; }

private:
    void Finish(PartEnd end) { m_ended = true; m_end = end; }
    void ReadLineStart(const PartSink& sink);
    void ReadOneByte(const PartSink& sink);
    void ReadCarriageReturn(const PartSink& sink);

    std::streambuf* m_source;
    std::string m_delimiter;
    std::string m_seen;
    bool m_lineStart = true;
    bool m_heldLineBreak = false; // a CR LF that belongs to a delimiter if one follows
    char m_byte = 0;              // a byte read from a source that keeps no window
    bool m_ended = false;
    PartEnd m_end = PartEnd::EndOfInput;
};

// Reads the text of a part from in up to and including the next delimiter line of boundary (the
// end of the input when boundary is empty), handing the text to sink (when it is set).
PartEnd ReadPart(std::istream& in, const std::string& boundary, const PartSink& sink);

// The text of one part as a stream of its own, read straight from the enclosing stream's buffer.
class PartStreamBuf : public std::streambuf {
public:
    PartStreamBuf(std::streambuf* source, const std::string& boundary) : m_scanner(source, boundary) {}

    // Reads what is left of the part, up to and including its delimiter line; how it ended.
    PartEnd Finish();

protected:
    int_type underflow() override;

private:
    PartScanner m_scanner;
    std::string m_piece; // several pieces of one step, joined
};

// A body whose first bytes the header reader already took (a header without its empty line, see
// HeaderBlock.h): those bytes, then the rest of source, which is taken from source as it is read.
class PrefixedStreamBuf : public std::streambuf {
public:
    PrefixedStreamBuf(std::string prefix, std::streambuf* source) : m_prefix(std::move(prefix)), m_source(source) {}

protected:
    int_type underflow() override;

private:
    std::string m_prefix;
    bool m_prefixRead = false;
    std::streambuf* m_source;
    char m_byte = 0;
};
