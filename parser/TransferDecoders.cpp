#include "parser/TransferDecoders.h"

namespace {

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void QuotedPrintableDecoder::Put(std::string_view in, std::string* out)
{
    for (char c : in)
        PutByte(c, out);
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
    for (char c : in) {
        if (m_skipLine) {
            m_skipLine = c != '\n';
            continue;
        }
        int value = Base64Value(c);
        if (value >= 0) {
            m_bits = (m_bits << 6) | static_cast<unsigned>(value);
            m_bitCount += 6;
            if (m_bitCount >= 8) {
                m_bitCount -= 8;
                out->push_back(static_cast<char>((m_bits >> m_bitCount) & 0xFF));
            }
            m_bits &= (1u << m_bitCount) - 1;
            continue;
        }
        if (c == '=') {
            m_bits = 0;
            m_bitCount = 0;
            m_skipLine = true;
            continue;
        }
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '.')
            ++m_irregular;
    }
}
