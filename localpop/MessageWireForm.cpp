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

std::size_t WireFormer::Put(std::string_view piece)
{
    std::size_t used = m_decoder.Put(piece, nullptr);
    Skip(piece.substr(0, used));
    return used;
}

void WireFormer::Skip(std::string_view piece)
{
    m_taken += piece.size();
    if (piece.size() >= 4) {
        m_tail.assign(piece.substr(piece.size() - 4));
    } else {
        m_tail.append(piece);
        if (m_tail.size() > 4)
            m_tail.erase(0, m_tail.size() - 4);
    }
}

std::string WireFormer::Finish()
{
    if (m_decoder.Ended())
        return {};
    std::string_view tail = m_tail;
    std::string end;
    bool whole = m_taken == tail.size();
    if (tail.ends_with("\r\n.\r")) {
        end = "\n"; // cut inside the end line
    } else if (tail.ends_with("\r\n.") || (whole && (tail == "." || tail == ".\r"))) {
        end = tail.ends_with('\r') ? "\n" : "\r\n";
    } else {
        // Cut inside a line, after its CR, or after a whole line.
        if (tail.ends_with('\r'))
            end = "\n";
        else if (!tail.empty() && !tail.ends_with(kCrLf))
            end = kCrLf;
        end.append(kDotLine);
    }
    Put(end);
    return end;
}

std::string WireForm(std::string_view stored)
{
    WireFormer former;
    std::string wire(stored.substr(0, former.Put(stored)));
    return wire.append(former.Finish());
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
    // Read straight into the caller's text (no more than the file holds, as far as it is
    // known); what follows the end line is cut off again.
    std::size_t want = m_unread > 0 && m_unread < m_pieceSize ? static_cast<std::size_t>(m_unread) : m_pieceSize;
    std::size_t start = out->size();
    out->resize(start + want);
    ssize_t got = 0;
    do {
        got = read(m_fd, out->data() + start, want);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        m_unread -= std::min<unsigned long long>(m_unread, static_cast<unsigned long long>(got));
        const std::string_view piece(out->data() + start, static_cast<std::size_t>(got));
        if (m_trusted) {
            m_former.Skip(piece);
            out->resize(start + piece.size());
            if (m_unread == 0) {
                m_done = true;
                Close();
            }
            return true;
        }
        const std::size_t used = m_former.Put(piece);
        out->resize(start + used);
        if (m_former.Ended()) {
            m_whole = m_whole && used == piece.size() && m_unread == 0;
            m_done = true;
            Close();
        }
        return true;
    }
    // The end of the file, or a failed read, before the end line.
    out->resize(start);
    m_readFailed = got < 0;
    m_whole = false;
    out->append(m_former.Finish());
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
