#include "parser/MessageTextStream.h"

namespace {

constexpr std::size_t kReadBytes = 16 * 1024;

} // namespace

MessageTextBuf::MessageTextBuf(std::istream& stored) : m_stored(stored), m_start(stored.tellg()) {}

MessageTextBuf::int_type MessageTextBuf::underflow()
{
    m_text.clear();
    char raw[kReadBytes];
    while (m_text.empty() && !m_ended) {
        m_stored.read(raw, sizeof raw);
        std::size_t got = static_cast<std::size_t>(m_stored.gcount());
        if (got == 0) {
            m_decoder.Flush(&m_text); // a damaged file without its end line
            m_ended = true;
            break;
        }
        m_decoder.Put(std::string_view(raw, got), &m_text);
        m_ended = m_decoder.Ended();
    }
    if (m_text.empty())
        return traits_type::eof();
    setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    return traits_type::to_int_type(*gptr());
}

MessageTextBuf::pos_type MessageTextBuf::seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which)
{
    if (dir == std::ios::beg)
        return seekpos(pos_type(offset), which);
    return pos_type(off_type(-1));
}

MessageTextBuf::pos_type MessageTextBuf::seekpos(pos_type position, std::ios::openmode)
{
    // Only the start of the message can be found again: the text has no index into the file.
    if (position != pos_type(0) || m_start == std::streampos(-1))
        return pos_type(off_type(-1));
    m_stored.clear();
    if (!m_stored.seekg(m_start))
        return pos_type(off_type(-1));
    m_decoder.Reset();
    m_text.clear();
    m_ended = false;
    setg(nullptr, nullptr, nullptr);
    return pos_type(0);
}
