#include "parser/TextConversion.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kShiftOut = 0x0E;
constexpr unsigned char kShiftIn = 0x0F;

// UTF-8 text in Windows code page 932, each character it cannot hold as "?".
std::string Utf8ToShiftJis(std::string_view text)
{
    std::string out;
    const iconv_t cd = iconv_open("CP932", "UTF-8");
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = qv::utf8::SequenceLength(text, at);
        if (length == 0)
            length = 1;
        char buffer[8];
        char* in = const_cast<char*>(text.data() + at);
        std::size_t inLeft = length;
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &in, &inLeft, &dst, &room) != static_cast<std::size_t>(-1) &&
            inLeft == 0)
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
        else
            out.push_back('?');
        at += length;
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return out;
}

} // namespace

JisToShiftJisConverter::JisToShiftJisConverter(Target target) : m_target(target)
{
    if (target == Target::Utf8)
        m_toUtf8 = std::make_unique<qv::utf8::Utf8Converter>("CP932");
}

JisToShiftJisConverter::~JisToShiftJisConverter() = default;

void JisToShiftJisConverter::Put(std::string_view in, std::string* out)
{
    const char* p = in.data();
    const char* end = p + in.size();
    while (p < end) {
        if (!m_inEscape && m_set == Set::Ascii && !m_shiftOut && !m_singleShift) {
            // Single-byte text is copied as it is up to the next escape or shift.
            const char* stop = p;
            while (stop < end && *stop != static_cast<char>(kEsc) && *stop != static_cast<char>(kShiftOut) &&
                   *stop != static_cast<char>(kShiftIn))
                ++stop;
            ShiftJis(std::string_view(p, static_cast<std::size_t>(stop - p)), out);
            p = stop;
            if (p == end)
                break;
        }
        PutByte(static_cast<unsigned char>(*p++), out);
    }
    FlushForeign(out);
}

void JisToShiftJisConverter::Finish(std::string* out)
{
    FlushForeign(out);
    if (m_toUtf8)
        m_toUtf8->Finish(out);
}

void JisToShiftJisConverter::Reset()
{
    m_set = Set::Ascii;
    m_shiftOut = false;
    m_upper = Upper::None;
    m_singleShift = false;
    m_lead = -1;
}

void JisToShiftJisConverter::ShiftJis(std::string_view bytes, std::string* out)
{
    if (bytes.empty())
        return;
    FlushForeign(out);
    if (m_toUtf8)
        m_toUtf8->Feed(bytes, out);
    else
        out->append(bytes);
}

void JisToShiftJisConverter::Foreign(const char* charset, std::string_view bytes, std::string* out)
{
    if (m_foreignCharset != charset)
        FlushForeign(out);
    m_foreignCharset = charset;
    m_foreign.append(bytes);
}

void JisToShiftJisConverter::FlushForeign(std::string* out)
{
    if (m_foreign.empty())
        return;
    std::string text;
    if (!qv::utf8::ConvertToUtf8(m_foreignCharset, m_foreign, &text))
        qv::utf8::Append(&text, qv::utf8::kReplacement);
    m_foreign.clear();
    if (m_toUtf8) {
        m_toUtf8->Finish(out); // what it holds comes first
        out->append(text);
    } else
        out->append(Utf8ToShiftJis(text));
}

// The escape sequence in m_escape is complete (its final byte read).
void JisToShiftJisConverter::Escape(std::string* out)
{
    struct Designation {
        std::string_view sequence;
        Set set;
    };
    static constexpr Designation kDesignations[] = {
        {"(B", Set::Ascii},   {"(J", Set::Ascii},   {"(H", Set::Ascii},   {"(I", Set::Katakana},
        {"$@", Set::Jis0208}, {"$B", Set::Jis0208}, {"$(@", Set::Jis0208}, {"$(B", Set::Jis0208},
        {"$(D", Set::Jis0212}, {"$A", Set::Gb2312}, {"$(A", Set::Gb2312}, {"$(C", Set::Ksc5601},
        {"$(O", Set::Jis0213Plane1}, {"$(Q", Set::Jis0213Plane1}, {"$(P", Set::Jis0213Plane2},
    };
    const std::string sequence = std::move(m_escape);
    m_escape.clear();
    m_inEscape = false;
    for (const Designation& row : kDesignations) {
        if (sequence == row.sequence) {
            m_set = row.set;
            m_lead = -1;
            return;
        }
    }
    if (sequence == "&@")
        return; // announces the 1990 revision of the JIS X 0208 designation that follows
    if (sequence == ".A" || sequence == ".F") {
        m_upper = sequence == ".A" ? Upper::Latin1 : Upper::Greek;
        return;
    }
    if (sequence == "N") {
        m_singleShift = m_upper != Upper::None;
        return;
    }
    // Unknown: the sequence is dropped, its last byte is text.
    PutByte(static_cast<unsigned char>(sequence.back()), out);
}

void JisToShiftJisConverter::PutByte(unsigned char c, std::string* out)
{
    if (m_inEscape) {
        m_escape.push_back(static_cast<char>(c));
        // Intermediate bytes (0x20 to 0x2F) go on, a final byte ends the sequence; no sequence of
        // the family has more than two intermediates.
        if (c < 0x20 || c > 0x2F || m_escape.size() > 3)
            Escape(out);
        return;
    }
    if (c == kEsc) {
        m_inEscape = true;
        return;
    }
    if (c == '\r' || c == '\n') {
        Reset();
        ShiftJis(std::string_view(reinterpret_cast<const char*>(&c), 1), out);
        return;
    }
    if (c == kShiftOut || c == kShiftIn) {
        m_shiftOut = c == kShiftOut;
        return;
    }
    if (m_singleShift) {
        m_singleShift = false;
        const unsigned char upper = c | 0x80;
        if (m_upper == Upper::Latin1) {
            std::string text;
            qv::utf8::Append(&text, upper);
            Foreign("UTF-8", text, out);
        } else {
            Foreign("ISO-8859-7", std::string_view(reinterpret_cast<const char*>(&upper), 1), out);
        }
        return;
    }
    const bool katakana = (m_shiftOut || m_set == Set::Katakana) && c >= 0x21 && c <= 0x5F;
    if (katakana) {
        const char kana = static_cast<char>(c | 0x80);
        ShiftJis(std::string_view(&kana, 1), out);
        return;
    }
    if (m_set == Set::Ascii || m_set == Set::Katakana || m_shiftOut) {
        ShiftJis(std::string_view(reinterpret_cast<const char*>(&c), 1), out);
        return;
    }
    if (m_lead < 0) {
        m_lead = c;
        return;
    }
    const int j1 = m_lead;
    const int j2 = c;
    m_lead = -1;
    const char pair[3] = {static_cast<char>(0x8F), static_cast<char>(j1 | 0x80), static_cast<char>(j2 | 0x80)};
    switch (m_set) {
    case Set::Jis0208: {
        const int s1 = ((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0);
        const int s2 = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E);
        const char sjis[2] = {static_cast<char>(s1 & 0xFF), static_cast<char>(s2 & 0xFF)};
        ShiftJis(std::string_view(sjis, 2), out);
        return;
    }
    case Set::Jis0212:
        Foreign("EUC-JP", std::string_view(pair, 3), out);
        return;
    case Set::Gb2312:
        Foreign("GB2312", std::string_view(pair + 1, 2), out);
        return;
    case Set::Ksc5601:
        Foreign("EUC-KR", std::string_view(pair + 1, 2), out);
        return;
    case Set::Jis0213Plane1:
        Foreign("EUC-JISX0213", std::string_view(pair + 1, 2), out);
        return;
    case Set::Jis0213Plane2:
        Foreign("EUC-JISX0213", std::string_view(pair, 3), out);
        return;
    case Set::Ascii:
    case Set::Katakana:
        return;
    }
}

std::string ConvertText(TextConverter converter, std::string_view text)
{
    if (converter != TextConverter::JisToShiftJis)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    JisToShiftJisConverter jis;
    jis.Put(text, &out);
    jis.Finish(&out);
    return out;
}

std::string Iso2022JpToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    JisToShiftJisConverter jis(JisToShiftJisConverter::Target::Utf8);
    jis.Put(text, &out);
    jis.Finish(&out);
    return out;
}
