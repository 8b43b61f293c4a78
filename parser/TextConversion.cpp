#include "parser/TextConversion.h"

#include <cstring>

namespace {

constexpr unsigned char kEsc = 0x1B;

} // namespace

void JisToShiftJisConverter::Put(std::string_view in, std::string* out)
{
    const char* p = in.data();
    const char* end = p + in.size();
    while (p < end) {
        if (m_escape == Escape::None && !m_doubleByte) {
            // Single-byte text is copied as it is up to the next escape.
            const char* escape = static_cast<const char*>(std::memchr(p, kEsc, static_cast<std::size_t>(end - p)));
            if (!escape) {
                out->append(p, end);
                return;
            }
            out->append(p, escape);
            p = escape;
        }
        PutByte(static_cast<unsigned char>(*p++), out);
    }
}

void JisToShiftJisConverter::PutByte(unsigned char c, std::string* out)
{
    switch (m_escape) {
    case Escape::Esc:
        m_escape = c == '(' ? Escape::EscParen : c == '$' ? Escape::EscDollar : Escape::None;
        if (m_escape != Escape::None)
            return;
        break; // an unknown escape is dropped; the byte after it is ordinary text
    case Escape::EscParen:
        m_escape = Escape::None;
        if (c == 'B' || c == 'J') {
            m_doubleByte = false;
            m_lead = -1;
            return;
        }
        break;
    case Escape::EscDollar:
        m_escape = Escape::None;
        if (c == '@' || c == 'B') {
            m_doubleByte = true;
            m_lead = -1;
            return;
        }
        break;
    case Escape::None:
        break;
    }
    if (c == kEsc) {
        m_escape = Escape::Esc;
        return;
    }
    if (c == '\r' || c == '\n') {
        m_doubleByte = false;
        m_lead = -1;
        out->push_back(static_cast<char>(c));
        return;
    }
    if (!m_doubleByte) {
        out->push_back(static_cast<char>(c));
        return;
    }
    if (m_lead < 0) {
        m_lead = c;
        return;
    }
    int j1 = m_lead;
    int j2 = c;
    m_lead = -1;
    int s1 = ((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0);
    int s2 = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E);
    out->push_back(static_cast<char>(s1 & 0xFF));
    out->push_back(static_cast<char>(s2 & 0xFF));
}

std::string ConvertText(TextConverter converter, std::string_view text)
{
    if (converter != TextConverter::JisToShiftJis)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    JisToShiftJisConverter jis;
    jis.Put(text, &out);
    return out;
}
