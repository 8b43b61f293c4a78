#pragma once
// Limits on what a message may make the parser do.

#include "parser/ParserLog.h"

#include <cstddef>

// Multiparts and embedded messages nest no deeper than this. Real mail stays far below it; a
// message that goes deeper is hostile, and its deeper parts are skipped so it cannot exhaust the
// stack.
inline constexpr int kMaxNestingDepth = 40;

// The decoded bytes of a leaf part stay in memory up to kPartMemoryBytes, and those of all the
// leaf parts of one message up to kMessageMemoryBytes together; a part that would pass either
// limit is decoded straight into its body file instead, so a large attachment costs a message
// no more memory than a small one.
inline constexpr std::size_t kPartMemoryBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMessageMemoryBytes = std::size_t{16} << 20;

// A message keeps no more parts than this, its embedded messages' parts included; the parts
// past it are read and skipped. Real mail stays far below it; a message that goes beyond it
// would otherwise cost memory for every part, however small the message.
inline constexpr std::size_t kMaxPartsPerMessage = 10000;

// A message keeps no more header values than this: addresses, keywords and Content-Type and
// Content-Disposition parameters of all its headers together (each costs memory many times the
// few bytes it takes in the header). The values past it are dropped.
inline constexpr std::size_t kMaxHeaderValuesPerMessage = 50000;

// What is left of what one message may keep while it is parsed: the bytes of its decoded parts
// in memory (kMessageMemoryBytes at the start), its parts (kMaxPartsPerMessage) and its header
// values (kMaxHeaderValuesPerMessage).
class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t bytes = kMessageMemoryBytes, std::size_t parts = kMaxPartsPerMessage,
                          std::size_t headerValues = kMaxHeaderValuesPerMessage)
        : m_left(bytes), m_partsLeft(parts), m_valuesLeft(headerValues)
    {
    }

    // Takes bytes from what is left; false (nothing taken) when not that much is left.
    bool Take(std::size_t bytes)
    {
        if (bytes > m_left)
            return false;
        m_left -= bytes;
        return true;
    }
    void Give(std::size_t bytes) { m_left += bytes; }

    // Takes one part; false once the message has had all its parts (logged the first time).
    bool TakePart()
    {
        if (m_partsLeft == 0) {
            if (!m_partsLogged)
                ParserLog(kLogWarning, "The message has more parts than are kept; the parts after them are skipped.");
            m_partsLogged = true;
            return false;
        }
        --m_partsLeft;
        return true;
    }

    // Takes one header value; false once the message has had all of them (logged the first
    // time).
    bool TakeHeaderValue()
    {
        if (m_valuesLeft == 0) {
            if (!m_valuesLogged)
                ParserLog(kLogWarning, "The message has more header values than are kept; the values after them are dropped.");
            m_valuesLogged = true;
            return false;
        }
        --m_valuesLeft;
        return true;
    }

private:
    std::size_t m_left;
    std::size_t m_partsLeft;
    std::size_t m_valuesLeft;
    bool m_partsLogged = false;
    bool m_valuesLogged = false;
};
