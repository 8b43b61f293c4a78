#include "parser/PartReader.h"

#include "parser/StreamWindow_private.h"

#include <cstring>
#include <istream>

namespace {

using qv::mime::StreamWindow;

constexpr int kEof = std::char_traits<char>::eof();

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

void Emit(const PartSink& sink, const char* begin, const char* end)
{
    if (sink && end > begin)
        sink(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

void Emit(const PartSink& sink, std::string_view bytes)
{
    Emit(sink, bytes.data(), bytes.data() + bytes.size());
}

} // namespace

PartScanner::PartScanner(std::streambuf* source, const std::string& boundary)
    : m_source(source), m_delimiter(boundary.empty() ? std::string() : "--" + boundary)
{
}

bool PartScanner::Step(const PartSink& sink)
{
    if (m_ended)
        return false;
    if (!m_source) {
        Finish(PartEnd::EndOfInput);
        return false;
    }
    if (m_lineStart) {
        ReadLineStart(sink);
        if (m_ended)
            return false;
    }
    std::string_view window = StreamWindow::Peek(m_source).substr(0, kMaxPartPiece);
    if (window.empty()) {
        if (m_source->sgetc() == kEof) {
            if (m_heldLineBreak)
                Emit(sink, "\r\n");
            Finish(PartEnd::EndOfInput);
            return false;
        }
        ReadOneByte(sink); // a buffer that keeps no window
        return true;
    }
    if (m_delimiter.empty()) {
        Emit(sink, window);
        StreamWindow::Consume(m_source, window.size());
        return true;
    }
    // Only a line that begins with "-" can be a delimiter line, so the text runs on over every
    // line break that is followed by anything else.
    const char* begin = window.data();
    const char* end = begin + window.size();
    for (const char* p = begin; p < end;) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (!cr)
            break;
        if (cr + 2 < end) {
            if (cr[1] != '\n' || cr[2] != '-') {
                p = cr + 1;
                continue;
            }
            Emit(sink, begin, cr);
            StreamWindow::Consume(m_source, static_cast<std::size_t>(cr + 2 - begin));
            m_heldLineBreak = true;
            m_lineStart = true;
            return true;
        }
        // What follows the CR lies beyond the window: the text before it goes first (nothing more
        // is read in this step, so it stays where it is), then the CR is read byte by byte.
        if (cr > begin) {
            Emit(sink, begin, cr);
            StreamWindow::Consume(m_source, static_cast<std::size_t>(cr - begin));
            return true;
        }
        m_source->sbumpc();
        ReadCarriageReturn(sink);
        return true;
    }
    Emit(sink, begin, end);
    StreamWindow::Consume(m_source, window.size());
    return true;
}

// At the start of a line (of the part's first line too): a delimiter line ends the part, anything
// else is text, with the line break held before it.
void PartScanner::ReadLineStart(const PartSink& sink)
{
    m_lineStart = false;
    m_seen.clear();
    if (!m_delimiter.empty() && m_source->sgetc() == '-') {
        Match match = MatchDelimiter(m_source, m_delimiter, &m_seen);
        if (match != Match::No) {
            Finish(match == Match::Close ? PartEnd::CloseDelimiter : PartEnd::Delimiter);
            return;
        }
    }
    if (m_heldLineBreak)
        Emit(sink, "\r\n");
    m_heldLineBreak = false;
    Emit(sink, m_seen);
}

void PartScanner::ReadOneByte(const PartSink& sink)
{
    int c = m_source->sbumpc();
    if (c == '\r' && !m_delimiter.empty()) {
        ReadCarriageReturn(sink);
        return;
    }
    m_byte = static_cast<char>(c);
    Emit(sink, std::string_view(&m_byte, 1));
}

// After a CR of the text (already read): a CR LF may end the line before a delimiter.
void PartScanner::ReadCarriageReturn(const PartSink& sink)
{
    if (m_source->sgetc() == '\n') {
        m_source->sbumpc();
        m_heldLineBreak = true;
        m_lineStart = true;
        return;
    }
    Emit(sink, "\r");
}

PartEnd ReadPart(std::istream& in, const std::string& boundary, const PartSink& sink)
{
    std::streambuf* source = in.rdbuf();
    if (!source || !in.good()) {
        in.setstate(std::ios::eofbit);
        return PartEnd::EndOfInput;
    }
    PartScanner scanner(source, boundary);
    while (scanner.Step(sink)) {
    }
    if (scanner.End() == PartEnd::EndOfInput)
        in.setstate(std::ios::eofbit);
    return scanner.End();
}

PartEnd PartStreamBuf::Finish()
{
    setg(nullptr, nullptr, nullptr);
    while (m_scanner.Step(nullptr)) {
    }
    return m_scanner.End();
}

PartStreamBuf::int_type PartStreamBuf::underflow()
{
    // What one step of the scanner hands on stays valid until its next step (PartSink), so a
    // single piece is read where it is; only several pieces are joined.
    m_piece.clear();
    std::string_view first;
    std::size_t pieces = 0;
    const PartSink take = [&](std::string_view bytes) {
        if (++pieces == 1) {
            first = bytes;
            return;
        }
        if (pieces == 2)
            m_piece.assign(first);
        m_piece.append(bytes);
    };
    while (pieces == 0 && m_scanner.Step(take)) {
    }
    if (pieces == 0)
        return traits_type::eof();
    const std::string_view bytes = pieces == 1 ? first : std::string_view(m_piece);
    char* begin = const_cast<char*>(bytes.data());
    setg(begin, begin, begin + bytes.size());
    return traits_type::to_int_type(*begin);
}

PrefixedStreamBuf::int_type PrefixedStreamBuf::underflow()
{
    if (!m_prefixRead) {
        m_prefixRead = true;
        if (!m_prefix.empty()) {
            setg(m_prefix.data(), m_prefix.data(), m_prefix.data() + m_prefix.size());
            return traits_type::to_int_type(*gptr());
        }
    }
    // The bytes ready in the source are handed on where they are; they stay valid until the
    // source is read again, which only the next underflow does.
    std::string_view window = StreamWindow::Peek(m_source);
    if (window.empty()) {
        int c = m_source->sbumpc(); // a source that keeps no window, or its end
        if (c == kEof)
            return traits_type::eof();
        m_byte = static_cast<char>(c);
        setg(&m_byte, &m_byte, &m_byte + 1);
        return c;
    }
    char* begin = const_cast<char*>(window.data());
    StreamWindow::Consume(m_source, window.size());
    setg(begin, begin, begin + window.size());
    return traits_type::to_int_type(*begin);
}
