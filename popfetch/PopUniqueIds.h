#pragma once
// How the POP3 fetcher reads message counts and unique IDs out of a server's replies.
//
// A server that offers UIDL gives each message's unique ID in the listing. A server without it
// is asked for each message's header (TOP n 0): the ID is the message's Message-ID. A message
// whose header has no Message-ID, or one that another message on the server already has, is
// known by a digest of its whole header instead, which stays the same from pull to pull while
// the message stays on the server. Digest IDs begin with "#", which no Message-ID taken from
// between "<" and ">" does by accident.

#include "popfetch/MessageIdentity.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::pop {

// Whether text begins with prefix, without regard to the case of ASCII letters.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The message count of a STAT reply ("+OK 3 1234"); false when the reply gives none.
bool ParseStatReply(std::string_view line, long* count);

// One line of a UIDL listing: the message number and the unique ID (the text after the number up
// to the next blank). False when either is missing or the number is not above 0.
bool ParseUidlLine(std::string_view line, long* number, std::string* id);

// One line of a LIST listing: the message number and its size in bytes. False when either is
// missing or the number is not above 0.
bool ParseListLine(std::string_view line, long* number, std::uint64_t* size);

// Reads the header lines of one message (the lines of a TOP n 0 reply, one at a time).
class HeaderIdScanner {
public:
    void Line(std::string_view line);
    // The text between the first "<" and the last ">" of the first line that begins, without
    // regard to case, with "Message-ID"; empty when there is none.
    const std::string& MessageId() const { return m_messageId; }
    // "#" and 16 hex digits of a digest of every line read but those of the fields servers add on
    // retrieval (qv::msg::ServerFields).
    std::string DigestId() const;

private:
    qv::msg::ServerFields m_fields;
    bool m_seen = false; // a Message-ID line was read
    std::string m_messageId;
    std::uint64_t m_digest = 14695981039346656037ull; // FNV-1a, 64 bits
};

} // namespace qv::pop
