#include "localpop/MessageWireForm.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::popdepot {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kDotLine = ".\r\n";

} // namespace

std::size_t WireFormer::Put(std::string_view piece, std::string* out)
{
    const std::size_t before = out->size();
    m_text.clear();
    const std::size_t used = m_decoder.Put(piece, &m_text);
    m_textBytes += m_text.size();
    m_stuffer.Put(m_text, out);
    if (m_decoder.Ended()) {
        if (m_textBytes == 0)
            out->append(kDotLine); // the end line alone: an empty message
        else
            m_stuffer.Finish(out); // the last line is whole: the end line
    }
    if (m_unchanged)
        Compare(piece.substr(0, used), std::string_view(out->data() + before, out->size() - before));
    return used;
}

void WireFormer::Compare(std::string_view taken, std::string_view given)
{
    // What comes out must be what waits and then what was taken now, up to the bytes that still
    // wait (a "." or a CR that the next piece decides on).
    const std::size_t fromWaiting = std::min(m_waiting.size(), given.size());
    if (std::string_view(m_waiting).substr(0, fromWaiting) != given.substr(0, fromWaiting)) {
        m_unchanged = false;
        return;
    }
    given.remove_prefix(fromWaiting);
    m_waiting.erase(0, fromWaiting);
    if (!m_waiting.empty()) {
        m_waiting.append(taken); // nothing of the taken bytes came out yet
    } else if (taken.substr(0, given.size()) == given) {
        m_waiting.assign(taken.substr(given.size()));
    } else {
        m_unchanged = false;
        return;
    }
    if (m_decoder.Ended() && !m_waiting.empty())
        m_unchanged = false; // bytes taken that were not handed out
}

void WireFormer::Skip(std::string_view piece)
{
    m_skipped = true;
    m_taken += piece.size();
    if (piece.size() >= 4) {
        m_tail.assign(piece.substr(piece.size() - 4));
    } else {
        m_tail.append(piece);
        if (m_tail.size() > 4)
            m_tail.erase(0, m_tail.size() - 4);
    }
}

void WireFormer::Finish(std::string* out)
{
    if (m_decoder.Ended())
        return;
    m_unchanged = false; // what completes it was not taken
    if (m_skipped) {
        out->append(SkippedCompletion());
    } else if (m_textBytes == 0) {
        out->append(kDotLine); // nothing but perhaps the start of the end line: an empty message
    } else {
        // A line cut anywhere (after its CR too) is ended; a "." that began a line, and a CR
        // after it, were the start of the end line.
        m_stuffer.Finish(out);
    }
}

std::string WireFormer::SkippedCompletion() const
{
    std::string_view tail = m_tail;
    bool whole = m_taken == tail.size();
    if (tail.ends_with("\r\n.\r"))
        return "\n"; // cut inside the end line
    if (tail.ends_with("\r\n.") || (whole && (tail == "." || tail == ".\r")))
        return tail.ends_with('\r') ? "\n" : "\r\n";
    // Cut inside a line, after its CR, or after a whole line.
    std::string end;
    if (tail.ends_with('\r'))
        end = "\n";
    else if (!tail.empty() && !tail.ends_with(kCrLf))
        end = kCrLf;
    return end.append(kDotLine);
}

std::string WireForm(std::string_view stored)
{
    WireFormer former;
    std::string wire;
    former.Put(stored, &wire);
    former.Finish(&wire);
    return wire;
}

MessageWireStream::MessageWireStream(std::size_t pieceSize)
    : m_pieceSize(pieceSize > 0 ? pieceSize : 1)
{
}

MessageWireStream::~MessageWireStream()
{
    Close();
}

void MessageWireStream::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

bool MessageWireStream::Open(const std::string& path, long long wholeFile)
{
    Close();
    m_former = WireFormer();
    m_done = true;
    m_readFailed = false;
    m_whole = false;
    m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    // An empty file holds no message any more (the cache retires it at its next reload).
    struct stat st {};
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        Close();
        return false;
    }
    m_size = st.st_size;
    m_unread = static_cast<unsigned long long>(st.st_size);
    m_trusted = wholeFile > 0 && st.st_size == wholeFile;
    m_whole = true;
    m_done = false;
    return true;
}

bool MessageWireStream::Next(std::string* out)
{
    if (m_done)
        return false;
    // No more than the file holds, as far as it is known. A file sent as it is is read straight
    // into the caller's text; any other into a piece of its own, whose wire form is appended.
    std::size_t want = m_unread > 0 && m_unread < m_pieceSize ? static_cast<std::size_t>(m_unread) : m_pieceSize;
    std::string& into = m_trusted ? *out : m_read;
    const std::size_t start = m_trusted ? out->size() : 0;
    into.resize(start + want);
    ssize_t got = 0;
    do {
        got = read(m_fd, into.data() + start, want);
    } while (got < 0 && errno == EINTR);
    into.resize(start + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got > 0) {
        m_unread -= std::min<unsigned long long>(m_unread, static_cast<unsigned long long>(got));
        const std::string_view piece(into.data() + start, static_cast<std::size_t>(got));
        if (m_trusted) {
            m_former.Skip(piece);
            if (m_unread == 0) {
                m_done = true;
                Close();
            }
            return true;
        }
        const std::size_t used = m_former.Put(piece, out);
        if (m_former.Ended()) {
            m_whole = m_whole && m_former.Unchanged() && used == piece.size() && m_unread == 0;
            m_done = true;
            Close();
        }
        return true;
    }
    // The end of the file, or a failed read, before the end line.
    m_readFailed = got < 0;
    m_whole = false;
    m_former.Finish(out);
    m_done = true;
    Close();
    return true;
}

bool MessageOctets(const std::string& path, long long* octets, long long* wholeFile)
{
    *octets = 0;
    if (wholeFile)
        *wholeFile = 0;
    MessageWireStream stream;
    if (!stream.Open(path))
        return false;
    qv::msg::DotDecoder decoder;
    std::string piece, text;
    while (stream.Next(&piece)) {
        decoder.Put(piece, &text);
        *octets += static_cast<long long>(text.size());
        piece.clear();
        text.clear();
    }
    if (wholeFile)
        *wholeFile = stream.WholeFile();
    return !stream.ReadFailed();
}

bool TopFilter::LineEnded()
{
    bool endLine = m_lineBytes == kDotLine.size() && m_dotFirst;
    bool emptyLine = m_lineBytes == kCrLf.size();
    m_lineBytes = 0;
    if (endLine) {
        m_phase = Phase::Done; // the message had no more lines than asked for
    } else if (m_phase == Phase::Header) {
        if (emptyLine)
            m_phase = m_linesLeft == 0 ? Phase::Done : Phase::Body;
    } else if (--m_linesLeft == 0) {
        m_phase = Phase::Done;
    }
    return endLine;
}

bool TopFilter::Put(std::string_view wire, std::string* out)
{
    std::size_t i = 0;
    while (i < wire.size() && m_phase != Phase::Done) {
        char c = wire[i++];
        if (m_lineBytes++ == 0)
            m_dotFirst = c == '.';
        if (c == '\n' && m_afterCr) {
            bool endLine = LineEnded();
            // The end line is the message's own; a top cut short gets one of its own.
            if (m_phase == Phase::Done && !endLine) {
                out->append(wire.substr(0, i));
                out->append(kDotLine);
                return true;
            }
        }
        m_afterCr = c == '\r';
    }
    out->append(wire.substr(0, i));
    return Done();
}

} // namespace qv::popdepot
