#pragma once
// The one codec of the message-file form, shared by everything that writes or reads message
// files (the POP3 fetcher, the welcome message, reassembly, the web-mail builders, the local POP3
// server, the parser).
//
// The stored form is the form a POP3 server sends after the status line of RETR: lines end
// with CR LF; a line that begins with "." carries one more "." in front (dot-stuffing); the last
// line holds only ".", so every stored message ends with the end line "\r\n.\r\n".
//
// Both directions work on pieces of any size: state is kept across calls, so a text fed in one
// piece and the same text fed one byte at a time give the same result.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::msg {

// The last five bytes of every message file.
inline constexpr std::string_view kEndLine = "\r\n.\r\n";

// Message text -> stored form. A line break is CR LF or a lone LF (which becomes CR LF); a CR
// that is not followed by LF is kept as an ordinary byte.
class DotStuffer {
public:
    // Appends the stored form of text to *out. A CR at the end of text waits for the next piece.
    void Put(std::string_view text, std::string* out);
    // Completes the last line (adds CR LF when the text did not end with a line break) and
    // appends the end line. An empty text becomes one empty line, so that even its stored form
    // ends with the five bytes of kEndLine. The stuffer is then ready for a new text.
    void Finish(std::string* out);

private:
    bool m_lineStart = true;
    bool m_pendingCr = false;
    bool m_anyText = false;
};

// Stored form -> message text: finds the end line and removes the stuffing. Only CR LF ends a
// line, as on the wire. Following RFC 1939, the first "." of every line that begins with "." is
// removed; the line "." alone is the end line and ends the message.
class DotDecoder {
public:
    // Reads data up to the end line. The text (without stuffing and without the end line) is
    // appended to *out when out is not null. Answers how many bytes of data belong to the
    // message: all of data while the end line has not been reached, else the bytes up to and
    // including it (what follows belongs to the next reply). After the end, Put reads nothing.
    std::size_t Put(std::string_view data, std::string* out);
    // True once the end line has been read.
    bool Ended() const { return m_state == State::Ended; }
    // For a stored text that lacks its end line: appends a CR still held back to *out.
    void Flush(std::string* out);
    // Ready for a new message.
    void Reset() { m_state = State::LineStart; }

private:
    enum class State { LineStart, InLine, AfterCr, Dot, DotCr, Ended };
    State m_state = State::LineStart;
};

// The stored form of a whole message text, end line included.
std::string StuffMessage(std::string_view text);

// The length of the header of a message text (stored or decoded, without its end line): the
// header lines with the empty line that ends them, or the whole text when it has no empty line.
std::size_t HeaderLength(std::string_view text);

} // namespace qv::msg
