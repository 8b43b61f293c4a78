#pragma once
// Limits on what a message may make the parser do.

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

// What is left of a message's memory for its decoded parts (kMessageMemoryBytes at the start).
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

private:
    std::size_t m_left;
};
