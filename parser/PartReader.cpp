#include "parser/PartReader.h"

#include <istream>

namespace {

constexpr int kEof = std::char_traits<char>::eof();
constexpr std::size_t kPieceBytes = 4096;

// Collects part bytes and hands them on in pieces.
class PieceWriter {
public:
    explicit PieceWriter(const PartSink& sink) : m_sink(sink) {}
    ~PieceWriter() = default;

    void Put(char c)
    {
        if (!m_sink)
            return;
        m_piece.push_back(c);
        if (m_piece.size() >= kPieceBytes)
            Flush();
    }
    void Put(std::string_view bytes)
    {
        if (!m_sink)
            return;
        m_piece.append(bytes);
        if (m_piece.size() >= kPieceBytes)
            Flush();
    }
    void Flush()
    {
        if (m_sink && !m_piece.empty())
            m_sink(m_piece);
        m_piece.clear();
    }

private:
    const PartSink& m_sink;
    std::string m_piece;
};

enum class Match { No, Delimiter, Close };

// At the start of a line: reads as much as matches a delimiter line, keeping what it read in
// *seen. Stops before the first byte that does not fit.
Match MatchDelimiter(std::streambuf* source, const std::string& delimiter, std::string* seen)
{
    for (char expected : delimiter) {
        if (source->sgetc() != static_cast<unsigned char>(expected))
            return Match::No;
        seen->push_back(static_cast<char>(source->sbumpc()));
    }
    Match kind = Match::Delimiter;
    if (source->sgetc() == '-') {
        seen->push_back(static_cast<char>(source->sbumpc()));
        if (source->sgetc() != '-')
            return Match::No;
        seen->push_back(static_cast<char>(source->sbumpc()));
        kind = Match::Close;
    }
    while (source->sgetc() == ' ' || source->sgetc() == '\t')
        seen->push_back(static_cast<char>(source->sbumpc()));
    int c = source->sgetc();
    if (c == kEof)
        return kind;
    if (c != '\r')
        return Match::No;
    seen->push_back(static_cast<char>(source->sbumpc()));
    if (source->sgetc() != '\n')
        return Match::No;
    source->sbumpc();
    return kind;
}

} // namespace

PartEnd ReadPart(std::istream& in, const std::string& boundary, const PartSink& sink)
{
    std::streambuf* source = in.rdbuf();
    if (!source || !in.good()) {
        in.setstate(std::ios::eofbit);
        return PartEnd::EndOfInput;
    }
    const std::string delimiter = boundary.empty() ? std::string() : "--" + boundary;
    PieceWriter out(sink);
    bool lineStart = true;
    bool heldLineBreak = false; // a CR LF that belongs to a delimiter if one follows
    std::string seen;
    for (;;) {
        if (lineStart && !delimiter.empty()) {
            seen.clear();
            Match match = MatchDelimiter(source, delimiter, &seen);
            if (match != Match::No) {
                out.Flush();
                return match == Match::Close ? PartEnd::CloseDelimiter : PartEnd::Delimiter;
            }
            if (heldLineBreak)
                out.Put("\r\n");
            heldLineBreak = false;
            out.Put(seen);
        }
        lineStart = false;
        int c = source->sbumpc();
        if (c == kEof)
            break;
        if (c == '\r' && source->sgetc() == '\n' && !delimiter.empty()) {
            source->sbumpc();
            heldLineBreak = true;
            lineStart = true;
            continue;
        }
        out.Put(static_cast<char>(c));
    }
    if (heldLineBreak)
        out.Put("\r\n");
    out.Flush();
    in.setstate(std::ios::eofbit);
    return PartEnd::EndOfInput;
}
