#include "printing/printworker/TextDecoding.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <strings.h>

namespace qv::printworker {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// iconv writes UTF-16LE, which is char16_t on this machine.
static_assert(std::endian::native == std::endian::little);

// Converts bytes from charset with iconv; false when iconv does not know the charset, or, with
// strict, when any byte is not valid in it. Otherwise each invalid byte becomes U+FFFD.
bool Convert(std::string_view bytes, const char* charset, bool strict, std::u16string* out)
{
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out->clear();
    out->reserve(bytes.size());
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char16_t buffer[1024];
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out->append(buffer, (sizeof buffer - outLeft) / sizeof(char16_t));
        if (rc != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        if (strict) {
            ok = false;
            break;
        }
        // An invalid or incomplete sequence: one byte is replaced and skipped.
        out->push_back(kReplacement);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return ok;
}

std::u16string Latin1(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (unsigned char c : bytes)
        text.push_back(c);
    return text;
}

bool Named(std::string_view charset, const char* name)
{
    return charset.size() == std::strlen(name) && strncasecmp(charset.data(), name, charset.size()) == 0;
}

std::u16string DecodeWith(std::string_view bytes, const char* charset)
{
    std::u16string text;
    if (Convert(bytes, charset, false, &text))
        return text;
    return Latin1(bytes);
}

std::u16string DecodeUnlabelled(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? FromUtf8(bytes) : Latin1(bytes);
}

bool HasHighBytes(std::string_view bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return true;
    return false;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = bytes[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

std::u16string FromUtf8(std::string_view text)
{
    if (!IsValidUtf8(text)) {
        // Decode the valid sequences and take every other byte as Latin-1.
        std::u16string out;
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t length = 1;
            const unsigned char c = text[i];
            if (c >= 0xC2 && c <= 0xF4) {
                length = c <= 0xDF ? 2 : c <= 0xEF ? 3 : 4;
                if (i + length > text.size() || !IsValidUtf8(text.substr(i, length)))
                    length = 1;
            }
            if (length == 1 && c >= 0x80)
                out.push_back(c);
            else
                out += FromUtf8(text.substr(i, length));
            i += length;
        }
        return out;
    }
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = text[i];
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if (c <= 0xDF) {
            cp = c & 0x1F;
            extra = 1;
        } else if (c <= 0xEF) {
            cp = c & 0x0F;
            extra = 2;
        } else {
            cp = c & 0x07;
            extra = 3;
        }
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string DecodePartText(std::string_view bytes, std::string_view charset)
{
    if (charset.empty())
        return DecodeUnlabelled(bytes);
    if (Named(charset, "ISO-2022-JP"))
        return DecodeWith(bytes, "CP932");
    if (Named(charset, "US-ASCII"))
        return IsValidUtf8(bytes) ? FromUtf8(bytes) : DecodeWith(bytes, "CP932");
    if (Named(charset, "ISO-8859-1"))
        return DecodeWith(bytes, "CP1252");
    // Charset names are tokens; anything else in one is not handed to iconv.
    for (char c : charset)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':'))
            return DecodeUnlabelled(bytes);
    std::u16string text;
    if (Convert(bytes, std::string(charset).c_str(), false, &text))
        return text;
    return DecodeUnlabelled(bytes);
}

std::u16string DecodeHeaderText(std::string_view bytes)
{
    if (!HasHighBytes(bytes) || IsValidUtf8(bytes))
        return FromUtf8(bytes);
    std::u16string text;
    if (Convert(bytes, "SHIFT_JIS", true, &text))
        return text;
    return DecodeWith(bytes, "CP1252");
}

} // namespace qv::printworker
