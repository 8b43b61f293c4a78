#include "parser/TransferDecoders.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// What a byte means to base64 decoding: its six bits (0 to 63), or one of these.
constexpr signed char kBase64Skipped = -1; // line breaks, blanks and "."
constexpr signed char kBase64Pad = -2;     // "="
constexpr signed char kBase64Invalid = -3;

constexpr std::array<signed char, 256> MakeBase64Table()
{
    std::array<signed char, 256> table{};
    for (auto& value : table)
        value = kBase64Invalid;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    for (unsigned char c : {'\r', '\n', ' ', '\t', '.'})
        table[c] = kBase64Skipped;
    table['='] = kBase64Pad;
    return table;
}

constexpr std::array<signed char, 256> kBase64 = MakeBase64Table();

} // namespace

void QuotedPrintableDecoder::Put(std::string_view in, std::string* out)
{
    const char* p = in.data();
    const char* end = p + in.size();
    while (p < end) {
        if (m_state != State::Text) {
            PutByte(*p++, out);
            continue;
        }
        // Text runs to the next "=" and is kept as it is.
        const char* equals = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(end - p)));
        if (!equals) {
            out->append(p, end);
            return;
        }
        out->append(p, equals);
        p = equals;
        // The common forms whole, when the piece holds them: an escape and a soft line break.
        if (end - p >= 3) {
            int high = HexDigitValue(p[1]);
            int low = HexDigitValue(p[2]);
            if (high >= 0 && low >= 0) {
                out->push_back(static_cast<char>(high * 16 + low));
                p += 3;
                continue;
            }
            if (p[1] == '\r' && p[2] == '\n') {
                p += 3;
                continue;
            }
        }
        PutByte(*p++, out);
    }
}

void QuotedPrintableDecoder::PutByte(char c, std::string* out)
{
    switch (m_state) {
    case State::Text:
        if (c == '=') {
            m_state = State::Equals;
            m_held.clear();
        } else {
            out->push_back(c);
        }
        return;
    case State::Equals:
        if (HexDigitValue(c) >= 0) {
            m_held.push_back(c);
            m_state = State::Hex;
            return;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            m_held.push_back(c);
            m_state = c == '\r' ? State::BlankCr : State::Blank;
            return;
        }
        if (c == '\n') {
            m_state = State::Text; // soft line break with a bare LF
            return;
        }
        break;
    case State::Hex:
        if (HexDigitValue(c) >= 0) {
            out->push_back(static_cast<char>(HexDigitValue(m_held[0]) * 16 + HexDigitValue(c)));
            m_state = State::Text;
            return;
        }
        break;
    case State::Blank:
        if (c == ' ' || c == '\t' || c == '\r') {
            m_held.push_back(c);
            m_state = c == '\r' ? State::BlankCr : State::Blank;
            return;
        }
        if (c == '\n') {
            m_state = State::Text;
            return;
        }
        break;
    case State::BlankCr:
        if (c == '\n') {
            m_state = State::Text; // "=" [blanks] CR LF: a soft line break
            return;
        }
        break;
    }
    // Not a form of "=": keep what was held and read c again as text.
    Malformed(out);
    PutByte(c, out);
}

void QuotedPrintableDecoder::Malformed(std::string* out)
{
    ++m_irregular;
    out->push_back('=');
    out->append(m_held);
    m_held.clear();
    m_state = State::Text;
}

void QuotedPrintableDecoder::Finish(std::string* out)
{
    if (m_state == State::Hex)
        Malformed(out);
    m_state = State::Text; // a final "=" (with blanks) is a soft line break
    m_held.clear();
}

void Base64Decoder::Put(std::string_view in, std::string* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const auto* end = p + in.size();
    // Six bits per character, and at most six bits waiting from the last piece.
    const std::size_t start = out->size();
    out->resize(start + in.size() / 4 * 3 + 3);
    auto* o = reinterpret_cast<unsigned char*>(out->data() + start);
    while (p < end) {
        if (m_skipLine) {
            const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (!lineEnd)
                break;
            p = static_cast<const unsigned char*>(lineEnd) + 1;
            m_skipLine = false;
            continue;
        }
        // Whole groups of four characters while no bits are waiting.
        while (m_bitCount == 0 && end - p >= 4) {
            int a = kBase64[p[0]], b = kBase64[p[1]], c = kBase64[p[2]], d = kBase64[p[3]];
            if ((a | b | c | d) < 0)
                break;
            unsigned group = static_cast<unsigned>(a << 18 | b << 12 | c << 6 | d);
            o[0] = static_cast<unsigned char>(group >> 16);
            o[1] = static_cast<unsigned char>(group >> 8);
            o[2] = static_cast<unsigned char>(group);
            o += 3;
            p += 4;
        }
        if (p == end)
            break;
        int value = kBase64[*p++];
        if (value >= 0) {
            m_bits = (m_bits << 6) | static_cast<unsigned>(value);
            m_bitCount += 6;
            if (m_bitCount >= 8) {
                m_bitCount -= 8;
                *o++ = static_cast<unsigned char>((m_bits >> m_bitCount) & 0xFF);
            }
            m_bits &= (1u << m_bitCount) - 1;
        } else if (value == kBase64Pad) {
            m_bits = 0;
            m_bitCount = 0;
            m_skipLine = true;
        } else if (value == kBase64Invalid) {
            ++m_irregular;
        }
    }
    out->resize(static_cast<std::size_t>(reinterpret_cast<char*>(o) - out->data()));
}

namespace {

// No uuencoded line needs more: a count of at most 63 bytes takes 84 characters after it.
constexpr std::size_t kMaxUuLineBytes = 256;

std::string_view WithoutLineEnd(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// "begin", one or more octal digits, then the end of the line or a space before the name.
bool IsBeginLine(std::string_view line)
{
    constexpr std::string_view kBegin = "begin ";
    if (!line.starts_with(kBegin))
        return false;
    line.remove_prefix(kBegin.size());
    const std::size_t digits = line.find_first_not_of("01234567");
    return digits != 0 && (digits == std::string_view::npos || line[digits] == ' ');
}

bool IsEndLine(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    return first != std::string_view::npos && line.substr(first, last - first + 1) == "end";
}

} // namespace

void UuDecoder::Put(std::string_view in, std::string* out)
{
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        switch (m_state) {
        case State::Lead:
            m_lead.push_back(c);
            if (c == '\n') {
                if (IsBeginLine(WithoutLineEnd(std::string_view(m_lead).substr(m_lineStart)))) {
                    std::string().swap(m_lead);
                    m_state = State::Data;
                    break;
                }
                m_lineStart = m_lead.size();
            }
            if (m_lead.size() > kMaxLeadBytes) {
                out->append(m_lead);
                std::string().swap(m_lead);
                m_state = State::Verbatim;
            }
            break;
        case State::Data:
            if (c == '\n')
                EndLine(out);
            else if (m_line.size() < kMaxUuLineBytes)
                m_line.push_back(c);
            break;
        case State::Trailer:
            return;
        case State::Verbatim:
            out->append(in.substr(i));
            return;
        }
    }
}

void UuDecoder::Finish(std::string* out)
{
    if (m_state == State::Lead && !IsBeginLine(WithoutLineEnd(std::string_view(m_lead).substr(m_lineStart))))
        out->append(m_lead); // no begin line: not uuencoded
    else if (m_state == State::Data && !m_line.empty())
        EndLine(out);
    std::string().swap(m_lead);
    m_state = State::Trailer;
}

void UuDecoder::EndLine(std::string* out)
{
    m_encodedBytes += m_line.size() + 1; // with its LF
    const std::string_view line = WithoutLineEnd(m_line);
    if (IsEndLine(line))
        m_state = State::Trailer;
    else
        DecodeLine(line, out);
    m_line.clear();
}

void UuDecoder::DecodeLine(std::string_view line, std::string* out)
{
    if (line.empty()) {
        ++m_irregular;
        return;
    }
    // The six bits of the character at, "`" and the spaces a transport stripped giving 0.
    auto bits = [&](std::size_t at) -> unsigned {
        if (at >= line.size())
            return 0;
        const auto c = static_cast<unsigned char>(line[at]);
        if (c < 0x20 || c > 0x60)
            ++m_irregular;
        return (c - 0x20u) & 0x3Fu;
    };
    unsigned count = bits(0);
    const std::size_t characters = line.size() - 1;
    const std::size_t carried = std::min<std::size_t>(count, characters * 6 / 8);
    if (carried < count) {
        // Cut short: the spaces a transport stripped stand for zero bytes, as long as the zeros
        // made up so far stay within the bytes of encoded text read; past that, only the bytes
        // of the groups that have a character.
        if (m_restoredBytes + (count - carried) <= m_encodedBytes) {
            m_restoredBytes += count - carried;
        } else {
            ++m_irregular;
            count = static_cast<unsigned>(std::min<std::size_t>(count, (characters + 3) / 4 * 3));
        }
    }
    std::size_t at = 1;
    for (unsigned written = 0; written < count; at += 4) {
        const unsigned group = bits(at) << 18 | bits(at + 1) << 12 | bits(at + 2) << 6 | bits(at + 3);
        for (int shift = 16; shift >= 0 && written < count; shift -= 8, ++written)
            out->push_back(static_cast<char>((group >> shift) & 0xFF));
    }
}
