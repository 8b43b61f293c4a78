#pragma once
// What tells two messages apart that a mail server lists under the same unique ID.
//
// Servers reuse IDs: IDs that are message numbers or file offsets come back once the mailbox has
// emptied, a server without UIDL is known by Message-IDs or header digests, and some list two
// messages under one ID. So the fetcher records, with each message it stores, what identifies
// its content, and deletes a listed message whose ID it stored before only when that message is
// the one it holds:
//   - listedSize: the size LIST gave for it (0 when the server gave none);
//   - bytes and text: the length and a digest of every byte RETR sent after its status line, end
//     line included;
//   - header: a digest of its header lines as TOP n 0 gives them (HeaderDigest), which the
//     server can show again without sending the whole message.
// Servers that keep mail in mbox files write their bookkeeping into the header of a message once
// it was retrieved ("Status: RO", X-UID and the like; ServerFields), and its size grows with it:
// the digests and the length pass over those fields, so the message stays the one stored. A
// message without them has the digests it always had.
// The digests tell different mail apart; they do not stand up to a server that forges
// collisions (such a server could delete the mail itself anyway).

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::msg {

struct MessageIdentity {
    std::uint64_t listedSize = 0;
    std::uint64_t bytes = 0;
    std::uint64_t header = 0;
    std::uint64_t text = 0;

    bool operator==(const MessageIdentity&) const = default;
    // Whether a message that LIST now gives size for can be this one (a size not known on either
    // side tells nothing).
    bool MayHaveListedSize(std::uint64_t size) const { return size == 0 || listedSize == 0 || size == listedSize; }
    // Whether a message received whole with this identity is this one.
    bool SameContent(const MessageIdentity& other) const { return bytes == other.bytes && text == other.text; }

    // "<listedSize> <bytes> <header> <text>": decimal numbers, the digests as 16 hex digits.
    std::string ToText() const;
    // The text ToText makes, at the start of text; *rest (when given) is what follows it after
    // one blank. False for anything else.
    static bool FromText(std::string_view text, MessageIdentity* identity, std::string_view* rest = nullptr);
};

// The header fields that servers add to a message or change in it once it was retrieved: the
// bookkeeping of mbox mail stores (Status, X-Status, X-UID, X-UIDL, X-Keywords, X-IMAP,
// X-IMAPbase, Content-Length), each with its continuation lines.
class ServerFields {
public:
    // Whether the header line (as a listing hands it on) belongs to such a field.
    bool Skips(std::string_view line);
    // Whether a line of such a field was seen.
    bool Seen() const { return m_seen; }

private:
    bool m_inField = false; // the last field line read was one of them
    bool m_seen = false;
};

// The digest of a message's header lines (64-bit FNV-1a): each line as a POP3 listing hands it
// on (without its line break, its stuffing dot removed), followed by a line feed, up to the first
// empty line; the lines of ServerFields are passed over.
class HeaderDigest {
public:
    // One line; ignored once the header has ended. Answers whether the line counts (false for a
    // line of ServerFields and for lines after the header).
    bool Line(std::string_view line);
    bool Ended() const { return m_ended; }
    std::uint64_t Value() const { return m_value; }
    // Whether the header holds fields that servers add on retrieval.
    bool HasServerFields() const { return m_fields.Seen(); }

private:
    std::uint64_t m_value = 14695981039346656037ull;
    bool m_ended = false;
    ServerFields m_fields;
};

// The identity of a message as it arrives after the RETR status line, in pieces of any size.
// The text digest takes 8 bytes at a time (little-endian words, each folded in by xor, a
// multiplication and a shift), so that it costs far less than the receiving does. The length and
// the text digest take every byte as it came except the lines of ServerFields in the header.
class WireDigest {
public:
    // Bytes of the message (its end line included, nothing after it).
    void Put(std::string_view bytes);
    MessageIdentity Result(std::uint64_t listedSize) const;

private:
    // Bytes into the length and the text digest.
    void Fold(std::string_view bytes);
    // Bytes of the header, line by line; what follows the header goes to Fold.
    void HeaderBytes(std::string_view bytes);

    std::uint64_t m_bytes = 0;
    std::uint64_t m_text = 14695981039346656037ull;
    unsigned char m_tail[8] = {}; // bytes not yet folded in (fewer than 8)
    std::size_t m_tailSize = 0;
    HeaderDigest m_header;
    std::string m_line;            // the header line being read, as it came (without its LF)
    std::uint64_t m_headerBytes = 0; // of the header lines read
    bool m_headerCut = false; // a header longer than any TOP reply: the header digest is 0
};

} // namespace qv::msg
