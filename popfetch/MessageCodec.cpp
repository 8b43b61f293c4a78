#include "popfetch/MessageCodec.h"

#include <cstring>

namespace qv::msg {

void DotStuffer::Put(std::string_view text, std::string* out)
{
    out->reserve(out->size() + text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size();) {
        if (!m_pendingCr && !m_lineStart) {
            // The bulk of a line: copy up to its next CR or LF at once.
            const char* from = text.data() + i;
            const std::size_t rest = text.size() - i;
            const void* lf = std::memchr(from, '\n', rest);
            const std::size_t toLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : rest;
            const void* cr = std::memchr(from, '\r', toLf);
            const std::size_t run = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - from) : toLf;
            out->append(from, run);
            i += run;
            if (i == text.size())
                break;
        }
        const char c = text[i++];
        m_anyText = true;
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == '\n') {
                out->append("\r\n");
                m_lineStart = true;
                continue;
            }
            out->push_back('\r'); // a lone CR is an ordinary byte of the line
            m_lineStart = false;
        }
        if (c == '\r') {
            m_pendingCr = true;
        } else if (c == '\n') {
            out->append("\r\n");
            m_lineStart = true;
        } else {
            if (m_lineStart && c == '.')
                out->push_back('.');
            out->push_back(c);
            m_lineStart = false;
        }
    }
}

void DotStuffer::Finish(std::string* out)
{
    if (m_pendingCr || !m_lineStart || !m_anyText)
        out->append("\r\n");
    out->append(".\r\n");
    *this = DotStuffer();
}

std::size_t DotDecoder::Put(std::string_view data, std::string* out)
{
    std::size_t i = 0;
    auto emit = [out](char c) {
        if (out)
            out->push_back(c);
    };
    while (i < data.size() && m_state != State::Ended) {
        if (m_state == State::InLine) {
            // The bulk of a message: copy up to the next CR at once.
            const void* cr = std::memchr(data.data() + i, '\r', data.size() - i);
            std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data.data()) : data.size();
            if (out)
                out->append(data.data() + i, end - i);
            i = end;
            if (!cr)
                break;
        }
        char c = data[i++];
        switch (m_state) {
        case State::LineStart:
            if (c == '.') {
                m_state = State::Dot; // dropped: stuffing, or the start of the end line
                break;
            }
            emit(c);
            m_state = c == '\r' ? State::AfterCr : State::InLine;
            break;
        case State::InLine:
            emit(c); // the CR found above
            m_state = State::AfterCr;
            break;
        case State::AfterCr:
            emit(c);
            m_state = c == '\n' ? State::LineStart : c == '\r' ? State::AfterCr : State::InLine;
            break;
        case State::Dot:
            if (c == '\r') {
                m_state = State::DotCr; // held back until we know whether this is the end line
                break;
            }
            emit(c);
            m_state = State::InLine;
            break;
        case State::DotCr:
            if (c == '\n') {
                m_state = State::Ended;
                break;
            }
            emit('\r');
            emit(c);
            m_state = c == '\r' ? State::AfterCr : State::InLine;
            break;
        case State::Ended:
            break;
        }
    }
    return i;
}

void DotDecoder::Flush(std::string* out)
{
    if (m_state == State::DotCr) {
        if (out)
            out->push_back('\r');
        m_state = State::AfterCr;
    }
}

std::string StuffMessage(std::string_view text)
{
    std::string stored;
    DotStuffer stuffer;
    stuffer.Put(text, &stored);
    stuffer.Finish(&stored);
    return stored;
}

std::size_t HeaderLength(std::string_view text)
{
    if (text.starts_with("\r\n"))
        return 2;
    std::size_t blank = text.find("\r\n\r\n");
    return blank == std::string_view::npos ? text.size() : blank + 4;
}

} // namespace qv::msg
