// 8-bit text of the "A" calls: UTF-8, the process code page; bytes outside a valid sequence
// stand for Latin-1 characters, so text in a legacy 8-bit charset still prints something.
#include "platform/print/Print_private.h"

namespace qv::print::detail {

namespace {

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when invalid.
int Utf8Sequence(const unsigned char* text, int count, int i, char32_t* codePoint)
{
    const unsigned char lead = text[i];
    int length;
    char32_t cp;
    char32_t minimum;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > count)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((text[i + k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (text[i + k] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *codePoint = cp;
    return length;
}

} // namespace

QString DecodeProcessText(const char* text, int count)
{
    QString out;
    if (!text || count <= 0)
        return out;
    out.reserve(count);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < count;) {
        char32_t cp = 0;
        int length = Utf8Sequence(bytes, count, i, &cp);
        if (length == 0) {
            cp = bytes[i]; // Latin-1
            length = 1;
        }
        if (cp > 0xFFFF) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(static_cast<char16_t>(cp)));
        }
        i += length;
    }
    return out;
}

} // namespace qv::print::detail
