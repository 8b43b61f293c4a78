#include "popfetch/MessageFileWriter.h"

#include "platform/wintypes.h"

namespace qv::msg {

bool MessageTextWriter::WriteText(std::string_view text)
{
    std::string stored;
    m_stuffer.Put(text, &stored);
    if (m_file.Write(stored))
        return true;
    m_stuffer = DotStuffer();
    return false;
}

bool MessageTextWriter::Finish()
{
    std::string tail;
    m_stuffer.Finish(&tail);
    if (!m_file.Write(tail)) {
        m_file.Discard();
        return false;
    }
    return m_file.Finish();
}

bool RawMessageWriter::Create(const std::string& folder, FileNameForm form)
{
    m_decoder.Reset();
    m_digest = WireDigest();
    m_start.clear();
    m_started = false;
    m_size = 0;
    return m_file.Create(folder, form);
}

bool RawMessageWriter::Write(std::string_view data, std::size_t* used)
{
    std::size_t n = m_decoder.Put(data, nullptr);
    if (used)
        *used = n;
    std::string_view piece = data.substr(0, n);
    m_digest.Put(piece);
    if (m_started) {
        m_size += piece.size();
        return m_file.Write(piece);
    }
    // An empty message arrives as the end line alone (".\r\n"). Stored as one empty line, it
    // still ends with the five bytes of the end line that readers take for granted; so the first
    // bytes wait until they cannot be the start of that end line any more.
    m_start.append(piece);
    constexpr std::string_view kBareEndLine = kEndLine.substr(2);
    if (!m_decoder.Ended() && kBareEndLine.starts_with(m_start))
        return true;
    m_started = true;
    const std::string_view first = m_start == kBareEndLine ? kEndLine : std::string_view(m_start);
    m_size += first.size();
    return m_file.Write(first);
}

bool RawMessageWriter::CompleteOrDiscard()
{
    if (Complete())
        return true;
    m_file.Discard();
    SetLastError(ERROR_HANDLE_EOF);
    return false;
}

bool RawMessageWriter::Finish()
{
    return CompleteOrDiscard() && m_file.Finish();
}

bool RawMessageWriter::Close()
{
    return CompleteOrDiscard() && m_file.Close();
}

} // namespace qv::msg
