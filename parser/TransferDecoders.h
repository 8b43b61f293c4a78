#pragma once
// The content transfer decodings: the two of RFC 2045 and uuencode, as lenient as real mail
// needs: nothing in the input stops a decoding, and what does not fit the encoding is counted as
// an irregularity. Each takes its input in pieces of any size and keeps its state between pieces.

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

// uuencode (Content-Transfer-Encoding x-uuencode, uuencode, x-uue or uue, which mailers send
// though no RFC names them): the data lies between a line "begin", octal mode, name and a line
// "end". Each line in between starts with its byte count (the character 0x20 + count) and goes
// on with groups of four characters that carry three bytes, six bits each (0x20 + value; "`"
// stands for 0 in both places). Transports strip trailing spaces, so the characters a line lacks
// for the bytes it counts read as spaces, zero bytes; but the zero bytes made up so stay within
// the bytes of encoded text read so far (a line of only its count claims up to 63 of them), so
// that a decoded part is never larger than about twice its encoded text. A line whose zeros
// would pass that gives only the bytes of the groups it has, and is an irregularity.
// Characters past the count (some encoders add a checksum) are ignored; a character outside
// 0x20 to 0x60, and an empty line, count as irregularities too. Text before the begin line and
// after the end line is dropped.
//
// A body without a begin line is no uuencode: it comes out as it came in. The begin line is
// looked for in the first kMaxLeadBytes of the body; the text held until then is bounded by it.
class UuDecoder {
public:
    static constexpr std::size_t kMaxLeadBytes = 64 * 1024;

    void Put(std::string_view in, std::string* out);
    void Finish(std::string* out);
    std::size_t Irregularities() const { return m_irregular; }

private:
    enum class State { Lead, Data, Trailer, Verbatim };
    void EndLine(std::string* out);
    void DecodeLine(std::string_view line, std::string* out);

    State m_state = State::Lead;
    std::string m_lead;     // the body's text so far, while no begin line has come
    std::size_t m_lineStart = 0; // where the current line begins in m_lead
    std::string m_line;     // the current data line (its first bytes; no data line is longer)
    std::size_t m_encodedBytes = 0;  // of the data lines read so far
    std::size_t m_restoredBytes = 0; // zero bytes made up for stripped spaces so far
    std::size_t m_irregular = 0;
};
