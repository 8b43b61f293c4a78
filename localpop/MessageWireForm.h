#pragma once
// The message text as RETR and TOP send it after "+OK", read from the stored message file in
// pieces of bounded size, so that what a connection holds does not grow with the message.
//
// What is sent is the stored text in the one form every client reads alike (the wire form): the
// text as RFC 1939 reads the file (only CR LF ends a line; the first "." of a line that begins
// with "." is stuffing), stuffed again with every line ending in CR LF. A file that the relay
// stored is already in that form and is sent as it is. Mail programs differ only on what is not:
// a lone LF, which many take for a line end, so that they would strip a "." after it that RFC
// 1939 keeps (and end the message at a line "." after it), and a line that begins with a single
// "." before other text, whose "." some keep. Sent as lines of CR LF, with the stuffing those
// lines need, such a text reads the same in every mail program, and the size LIST gives is what
// each of them gets.
//
// A damaged file never leaves the client waiting: a file without its end line (truncated, or cut
// inside the end line) gets one, and bytes after the first end line are not sent, since the
// client would take them for replies. A file that cannot be read to its end is ended the same
// way where the reading stopped.
//
// The size LIST and STAT give (MessageOctets) is counted from the same pieces, so it is always
// what RETR sends: the message without its stuffing and without the end line (RFC 1939).

#include "popfetch/MessageCodec.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::popdepot {

// The wire form of a stored text fed in pieces of any size: the text up to and including its
// first end line, or, when it has none, the text and what completes it.
class WireFormer {
public:
    // Appends the wire form of piece to *out (a byte at the end of a piece may wait for the next
    // one). Answers how many bytes of piece belong to the stored text: all of them until the end
    // line has passed, then none.
    std::size_t Put(std::string_view piece, std::string* out);
    // Takes a piece that is known to be in wire form already and to hold no end line (but
    // perhaps the start of one at its very end) without looking into it: only what Finish needs
    // is kept. Either every piece is skipped or none.
    void Skip(std::string_view piece);
    bool Ended() const { return m_decoder.Ended(); }
    // True while what was handed out is what was taken, byte for byte (but for bytes still
    // waiting): the stored text is its own wire form so far.
    bool Unchanged() const { return m_unchanged; }
    // After the last piece: appends what completes a text without its end line (nothing for one
    // that has it).
    void Finish(std::string* out);

private:
    // Follows whether given, what came out of taken, is taken byte for byte (Unchanged).
    void Compare(std::string_view taken, std::string_view given);
    // The completion of a text taken with Skip: from its last bytes alone.
    std::string SkippedCompletion() const;

    qv::msg::DotDecoder m_decoder; // the stored text read as RFC 1939 reads it
    qv::msg::DotStuffer m_stuffer; // and stuffed again
    std::string m_text;            // the text of the piece in hand
    std::string m_waiting;         // bytes taken but not yet handed out, while unchanged
    unsigned long long m_textBytes = 0; // text read so far
    bool m_unchanged = true;
    bool m_skipped = false;
    std::string m_tail;             // the last (up to 4) bytes skipped
    unsigned long long m_taken = 0; // bytes skipped
};
// The wire form of a whole stored text (as MessageWireStream reads it from a file).
std::string WireForm(std::string_view stored);

class MessageWireStream {
public:
    // The most of the file a piece holds: what a connection keeps of a message at a time. (Its
    // wire form may be larger, twice as large at most: a lone LF gains a CR.)
    static constexpr std::size_t kPieceSize = 64 * 1024;

    explicit MessageWireStream(std::size_t pieceSize = kPieceSize);
    ~MessageWireStream();
    MessageWireStream(const MessageWireStream&) = delete;
    MessageWireStream& operator=(const MessageWireStream&) = delete;

    // Opens the message file. False when it cannot be opened or is empty (the message is gone).
    // wholeFile: the size the file had when its wire form was found to be all of it (it ends
    // with its one end line, as the relay stores every message; MessageOctets); 0 when unknown.
    // A file of that size is sent as it is, without looking for its end line again: it is never
    // written again once stored. Should it end early all the same, it is ended as any other.
    [[nodiscard]] bool Open(const std::string& path, long long wholeFile = 0);
    // Appends the next piece of the wire form to *out. False, with nothing appended, once the
    // whole wire form (its end line included) has been handed out.
    bool Next(std::string* out);
    // True when the file could not be read to its end line or its end.
    bool ReadFailed() const { return m_readFailed; }
    // Once everything has been handed out: the file's size when its wire form was all of it,
    // else 0.
    long long WholeFile() const { return m_whole ? m_size : 0; }

private:
    void Close();

    std::size_t m_pieceSize;
    int m_fd = -1;
    WireFormer m_former;
    std::string m_read;              // a piece of the file, as read (but for one sent as it is)
    long long m_size = 0;            // the file's, at Open
    unsigned long long m_unread = 0; // bytes of the file not read yet, as its size said at Open
    bool m_trusted = false;          // sent as it is (Open's wholeFile)
    bool m_whole = false;            // so far, the wire form is every byte read, as it was read
    bool m_done = true;
    bool m_readFailed = false;
};

// The size of a stored message as LIST and STAT give it: the octets of its wire form without
// the stuffing and without the end line. False when the file cannot be opened or read.
// *wholeFile, when asked: the file's size when its wire form is all of it (else 0), for Open.
[[nodiscard]] bool MessageOctets(const std::string& path, long long* octets, long long* wholeFile = nullptr);

// What TOP sends of a message in wire form: the header with the empty line that ends it, the
// first `lines` lines of the body, and the end line. A message without an empty line is all
// header. The wire form is fed in pieces of any size.
class TopFilter {
public:
    explicit TopFilter(std::size_t lines) : m_linesLeft(lines) {}

    // Appends to *out what TOP sends of this piece. True once the top is complete: the rest of
    // the message is not needed.
    bool Put(std::string_view wire, std::string* out);
    bool Done() const { return m_phase == Phase::Done; }

private:
    enum class Phase { Header, Body, Done };
    // A whole line (CR LF included) of m_lineBytes bytes has passed. True when it was the end
    // line.
    bool LineEnded();

    Phase m_phase = Phase::Header;
    std::size_t m_linesLeft;
    std::size_t m_lineBytes = 0;
    bool m_dotFirst = false;
    bool m_afterCr = false;
};

} // namespace qv::popdepot
