#include "charstring/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>

#include <iconv.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace qv::utf8 {

std::size_t SequenceLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
            return 0;
    }
    const char32_t cp = CodePointAt(text, at, length);
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t length)
{
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(text[at]) & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return cp;
}

bool IsValid(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::size_t WholeCharactersLength(std::string_view text, std::size_t max)
{
    if (text.size() <= max)
        return text.size();
    // A sequence that holds text[max] begins at most three bytes before it.
    for (std::size_t back = 1; back <= 3 && back <= max; ++back) {
        const std::size_t at = max - back;
        if (SequenceLength(text, at) > back)
            return at; // the character at `at` goes on past the cut
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            break; // no sequence that begins before it reaches the cut
    }
    return max;
}

void Append(std::string* out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool ConvertToUtf8(const char* charset, std::string_view bytes, std::string* out)
{
    Utf8Converter converter(charset);
    if (!converter.IsOpen())
        return false;
    std::string text;
    text.reserve(bytes.size());
    converter.Feed(bytes, &text);
    converter.Finish(&text);
    *out = std::move(text);
    return true;
}

namespace {

iconv_t Descriptor(void* cd)
{
    return static_cast<iconv_t>(cd);
}

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// The bytes that one more character adds to the charset's form of a text: the size of its units
// (2 for UTF-16 and UCS-2, 4 for UTF-32 and UCS-4, 1 for the charsets of bytes), without the
// byte-order mark that a form may begin with. 1 when iconv cannot write the charset.
std::size_t CharsetUnitBytes(const char* charset)
{
    const iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == kNoDescriptor)
        return 1;
    auto bytesOf = [cd](std::string_view text) -> std::size_t {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char buffer[64];
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &dst, &room) == static_cast<std::size_t>(-1))
            return 0;
        return sizeof buffer - room;
    };
    const std::size_t one = bytesOf("A");
    const std::size_t two = bytesOf("AA");
    iconv_close(cd);
    return one > 0 && two > one ? two - one : 1;
}

// A label of a charset is a token: anything else is never handed to ICU, which reads options
// after a comma and opens its default converter for an empty name.
bool IsLabel(std::string_view charset)
{
    if (charset.empty())
        return false;
    for (const char c : charset) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == ':' || c == '+'))
            return false;
    }
    return true;
}

// Every byte sequence ICU finds invalid or unassigned becomes one U+FFFD (ICU's own substitution
// would write U+001A for a single byte of some charsets).
void ReplaceInvalid(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
                    UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close or clone: nothing to write
    static const UChar kReplacementUnit = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacementUnit, 1, 0, error);
}

// ICU's converter for a label of its table, or null.
UConverter* OpenIcu(const std::string& charset)
{
    if (!IsLabel(charset))
        return nullptr;
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset.c_str(), &error);
    if (U_FAILURE(error) || !converter)
        return nullptr;
    ucnv_setToUCallBack(converter, ReplaceInvalid, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error)) {
        ucnv_close(converter);
        return nullptr;
    }
    return converter;
}

// The forms of UTF-16 and UTF-32, which ICU reads for all their labels as the Unicode standard
// says (characters beyond U+FFFF, a byte-order mark), where iconv reads some of them as UCS-2
// ("unicode", "ucs-2") or keeps the mark ("UnicodeLittle").
bool IsWideUnicode(UConverter* converter)
{
    switch (ucnv_getType(converter)) {
    case UCNV_UTF16_BigEndian:
    case UCNV_UTF16_LittleEndian:
    case UCNV_UTF16:
    case UCNV_UTF32_BigEndian:
    case UCNV_UTF32_LittleEndian:
    case UCNV_UTF32:
        return true;
    default:
        return false;
    }
}

} // namespace

// iconv reads a charset that it knows, unless ICU's table names one of the forms of UTF-16 or
// UTF-32 for it; ICU reads every other label of its table. (The two tables disagree on some
// labels that both know, such as "cp949", which ICU takes for IBM's code page and mailers write
// for Windows code page 949: there iconv's reading stays.)
Utf8Converter::Utf8Converter(const char* charset) : m_charset(charset), m_cd(kNoDescriptor)
{
    UConverter* icu = OpenIcu(m_charset);
    if (icu && IsWideUnicode(icu)) {
        m_icu = icu;
        return;
    }
    m_cd = iconv_open("UTF-8", charset);
    if (Descriptor(m_cd) != kNoDescriptor) {
        if (icu)
            ucnv_close(icu);
        return;
    }
    m_icu = icu;
}

std::size_t Utf8Converter::UnitBytes()
{
    if (m_unit == 0)
        m_unit = CharsetUnitBytes(m_charset.c_str());
    return m_unit;
}

Utf8Converter::~Utf8Converter()
{
    if (Descriptor(m_cd) != kNoDescriptor)
        iconv_close(Descriptor(m_cd));
    if (m_icu)
        ucnv_close(static_cast<UConverter*>(m_icu));
}

bool Utf8Converter::IsOpen() const
{
    return Descriptor(m_cd) != kNoDescriptor || m_icu;
}

void Utf8Converter::Feed(std::string_view bytes, std::string* out)
{
    if (m_icu) {
        ConvertWithIcu(bytes, false, out);
        return;
    }
    m_pending.append(bytes);
    Convert(false, out);
}

void Utf8Converter::Finish(std::string* out)
{
    if (m_icu) {
        ConvertWithIcu({}, true, out);
        return;
    }
    Convert(true, out);
}

// ICU keeps a character cut by the end of the bytes until the next call itself.
void Utf8Converter::ConvertWithIcu(std::string_view bytes, bool last, std::string* out)
{
    auto* converter = static_cast<UConverter*>(m_icu);
    const char* source = bytes.data();
    const char* const limit = source + bytes.size();
    UChar units[512];
    for (;;) {
        UChar* target = units;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, units + std::size(units), &source, limit, nullptr, last, &error);
        for (const UChar* unit = units; unit < target; ++unit) {
            const char16_t u = *unit;
            if (m_lead != 0) {
                const bool pair = u >= 0xDC00 && u <= 0xDFFF;
                Append(out, pair ? 0x10000 + ((char32_t(m_lead) - 0xD800) << 10) + (u - 0xDC00) : kReplacement);
                m_lead = 0;
                if (pair)
                    continue;
            }
            if (u >= 0xD800 && u <= 0xDBFF)
                m_lead = u;
            else
                Append(out, u); // a lone low surrogate becomes U+FFFD
        }
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break;
    }
    if (!last)
        return;
    if (m_lead != 0)
        Append(out, kReplacement);
    m_lead = 0;
    ucnv_reset(converter);
}

void Utf8Converter::Convert(bool last, std::string* out)
{
    if (Descriptor(m_cd) == kNoDescriptor)
        return;
    const iconv_t cd = Descriptor(m_cd);
    char* in = m_pending.data();
    std::size_t inLeft = m_pending.size();
    char chunk[1024];
    while (inLeft > 0) {
        char* dst = chunk;
        std::size_t room = sizeof chunk;
        const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &room);
        const int error = errno;
        out->append(chunk, static_cast<std::size_t>(dst - chunk));
        if (rc != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        // A sequence cut off by the end of a piece (EINVAL) waits for the next one.
        if (error == EINVAL && !last)
            break;
        // An invalid sequence (EILSEQ), or one cut off by the end of the text: its first unit is
        // replaced and the conversion goes on after it from the initial shift state.
        Append(out, kReplacement);
        const std::size_t skipped = std::min(UnitBytes(), inLeft);
        in += skipped;
        inLeft -= skipped;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    m_pending.erase(0, static_cast<std::size_t>(in - m_pending.data()));
    if (!last)
        return;
    // A stateful charset may owe bytes that return it to its initial state.
    char* dst = chunk;
    std::size_t room = sizeof chunk;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out->append(chunk, static_cast<std::size_t>(dst - chunk));
}

} // namespace qv::utf8
