#include "parser/HeaderTextEncoding.h"

#include "charstring/CharString.h"
#include "charstring/Utf8.h"
#include "parser/ParserText.h"
#include "parser/TextConversion.h"

#include <cctype>
#include <strings.h>

namespace {

constexpr char kEsc = 0x1B;

bool Named(std::string_view charset, const char* name)
{
    return charset.size() == std::char_traits<char>::length(name) &&
           strncasecmp(charset.data(), name, charset.size()) == 0;
}

// Charset names are tokens; anything else is never handed to iconv (which would read "//"
// suffixes as options).
bool IsCharsetName(std::string_view charset)
{
    if (charset.empty())
        return false;
    for (char c : charset) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == ':' || c == '+'))
            return false;
    }
    return true;
}

// ISO-2022-JP through the parser's own reading of the family (TextConversion.h), whose JIS X
// 0208 goes through Windows code page 932, which also holds the vendor characters that Japanese
// mailers put in ISO-2022-JP.
std::string JisToUtf8(std::string_view bytes)
{
    return Iso2022JpToUtf8(bytes);
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string text;
    if (qv::utf8::ConvertToUtf8("CP1252", bytes, &text))
        return text;
    // Without the converter every byte stands for its Latin-1 character.
    for (char c : bytes)
        qv::utf8::Append(&text, static_cast<unsigned char>(c));
    return text;
}

} // namespace

std::optional<std::string> CharsetTextToUtf8(std::string_view charset, std::string_view bytes)
{
    charset = charset.substr(0, charset.find('*'));
    if (!IsCharsetName(charset))
        return std::nullopt;
    for (const char* name : {"ISO-2022-JP", "ISO-2022-JP-1", "ISO-2022-JP-2", "ISO-2022-JP-3", "csISO2022JP",
                             "csISO2022JP2"}) {
        if (Named(charset, name))
            return JisToUtf8(bytes);
    }
    if (Named(charset, "US-ASCII") || Named(charset, "ASCII"))
        return HeaderBytesToUtf8(bytes);
    if (Named(charset, "ISO-8859-1") || Named(charset, "LATIN1"))
        return Windows1252ToUtf8(bytes);
    std::string text;
    if (!qv::utf8::ConvertToUtf8(std::string(charset).c_str(), bytes, &text))
        return std::nullopt;
    return text;
}

std::string HeaderBytesToUtf8(std::string_view bytes)
{
    if (bytes.find(kEsc) != std::string_view::npos)
        return JisToUtf8(bytes);
    if (qv::utf8::IsValid(bytes))
        return std::string(bytes);
    // UTF-8 with bytes that are none (a name cut in the middle of a character), or 8-bit text of
    // another charset: each well-formed sequence is UTF-8, each run of other bytes windows-1252.
    std::string text;
    std::size_t run = 0; // where the bytes that are no UTF-8 began
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = qv::utf8::SequenceLength(bytes, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (at > run)
            text += Windows1252ToUtf8(bytes.substr(run, at - run));
        text.append(bytes.substr(at, length));
        at += length;
        run = at;
    }
    if (run < bytes.size())
        text += Windows1252ToUtf8(bytes.substr(run));
    return text;
}

void MakeStoredHeaderText(CharString* text)
{
    if (!text || text->IsNull())
        return;
    const std::string_view bytes = TextOf(text);
    const std::string converted = HeaderBytesToUtf8(bytes);
    if (converted != bytes)
        text->CopyBytesFrom(converted.data(), converted.size());
}
