#include "printing/printworker/TextDecoding.h"

#include "charstring/Utf8.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace qv::printworker {

namespace {

// Converts bytes from charset; false when iconv does not know the charset. Each invalid unit
// (a byte, or a unit of a wide charset such as UTF-16) becomes U+FFFD.
bool Convert(std::string_view bytes, const char* charset, std::u16string* out)
{
    std::string utf8;
    if (!qv::utf8::ConvertToUtf8(charset, bytes, &utf8))
        return false;
    *out = FromUtf8(utf8);
    return true;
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
    if (Convert(bytes, charset, &text))
        return text;
    return Latin1(bytes);
}

std::u16string DecodeUnlabelled(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? FromUtf8(bytes) : Latin1(bytes);
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    return qv::utf8::IsValid(bytes);
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = qv::utf8::SequenceLength(text, i);
        // A byte that begins no well-formed sequence stands for its Latin-1 character.
        char32_t cp = length == 0 ? static_cast<unsigned char>(text[i]) : qv::utf8::CodePointAt(text, i, length);
        i += length == 0 ? 1 : length;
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
        }
        qv::utf8::Append(&out, cp); // an unpaired surrogate becomes U+FFFD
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
    if (Convert(bytes, std::string(charset).c_str(), &text))
        return text;
    return DecodeUnlabelled(bytes);
}

std::u16string DecodeHeaderText(std::string_view bytes)
{
    return FromUtf8(bytes);
}

} // namespace qv::printworker
