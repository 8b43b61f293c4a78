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

// A message keeps no more addresses and keywords, and no more Content-Type and
// Content-Disposition parameters, than this of each, all its headers together: each costs memory
// many times the few bytes it takes in the header. The ones past it are dropped. (Two counts, so
// that a list of recipients cannot cost a part its boundary.)
inline constexpr std::size_t kMaxAddressesPerMessage = 50000;
inline constexpr std::size_t kMaxParametersPerMessage = 50000;

// What is left of what one message may keep while it is parsed: the bytes of its decoded parts
// in memory (kMessageMemoryBytes at the start), and its parts, addresses and parameters.
class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t bytes = kMessageMemoryBytes) : m_left(bytes) {}

    // Takes bytes from what is left; false (nothing taken) when not that much is left.
    bool Take(std::size_t bytes)
    {
        if (bytes > m_left)
            return false;
        m_left -= bytes;
        return true;
    }
    void Give(std::size_t bytes) { m_left += bytes; }

    // Each takes one; false once the message has had all it may keep (logged the first time).
    bool TakePart() { return m_parts.Take(); }
    bool TakeAddress() { return m_addresses.Take(); }
    bool TakeParameter() { return m_parameters.Take(); }

private:
    class Count {
    public:
        Count(std::size_t limit, const char* logged) : m_left(limit), m_logged(logged) {}
        bool Take()
        {
            if (m_left > 0) {
                --m_left;
                return true;
            }
            if (m_logged)
                ParserLog(kLogWarning, m_logged);
            m_logged = nullptr;
            return false;
        }

    private:
        std::size_t m_left;
        const char* m_logged; // the line logged when the count first runs out
    };

    std::size_t m_left;
    Count m_parts{kMaxPartsPerMessage, "The message has more parts than are kept; the parts after them are skipped."};
    Count m_addresses{kMaxAddressesPerMessage,
                      "The message has more addresses than are kept; the addresses after them are dropped."};
    Count m_parameters{kMaxParametersPerMessage,
                       "The message has more parameters than are kept; the parameters after them are dropped."};
};
