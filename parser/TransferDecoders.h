#pragma once
// The two content transfer decodings (RFC 2045), as lenient as real mail needs: nothing in the
// input stops a decoding, and what does not fit the encoding is counted as an irregularity.
// Both take their input in pieces of any size and keep their state between pieces.

#include "charstring/AsciiText.h"

#include <cstddef>
#include <string>
#include <string_view>

using qv::text::HexDigitValue;

// Quoted-printable: "=" and two hexadecimal digits (either case) give that byte; "=" followed by
// optional spaces or tabs and a line break is a soft line break; every other byte is kept as it
// is, stray 8-bit and control bytes included. An "=" that starts none of these forms is kept
// with the bytes after it (an irregularity), and an "=" at the very end is a soft line break.
class QuotedPrintableDecoder {
public:
    void Put(std::string_view in, std::string* out);
    void Finish(std::string* out);
    std::size_t Irregularities() const { return m_irregular; }

private:
    enum class State { Text, Equals, Hex, Blank, BlankCr };
    void PutByte(char c, std::string* out);
    void Malformed(std::string* out);

    State m_state = State::Text;
    std::string m_held; // the bytes after "=" while the form is not yet known
    std::size_t m_irregular = 0;
};

// Base64: A-Z, a-z, 0-9, "+" and "/" carry 6 bits each, and every full byte is written as soon
// as it is complete. Line breaks, spaces, tabs and "." are skipped; "=" ends the current group
// (its left-over bits are padding) and skips the rest of its line; every other byte is skipped
// as an irregularity.
class Base64Decoder {
public:
    void Put(std::string_view in, std::string* out);
    std::size_t Irregularities() const { return m_irregular; }

private:
    unsigned m_bits = 0;
    int m_bitCount = 0;
    bool m_skipLine = false;
    std::size_t m_irregular = 0;
};
